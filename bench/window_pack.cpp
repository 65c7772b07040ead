// SPDX-License-Identifier: GPL-3.0-or-later
// window-pack FOLDER ARCHIVE: packs through the real window path, offscreen:
// Form1's pack command with its picture box, its event pump after every file
// and its completion message. Only the save dialog's answer is given.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/user_dialogs.h"
#include "window/form1.h"

namespace {

class AnsweringDialogs : public ordnerpack::UserDialogs {
 public:
  explicit AnsweringDialogs(QString archive) : archive_(std::move(archive)) {}
  std::optional<QString> SaveFileName(QWidget*, const ordnerpack::FileDialogRequest&) override {
    return archive_;
  }
  std::optional<QString> OpenFileName(QWidget*, const ordnerpack::FileDialogRequest&) override {
    return std::nullopt;
  }
  QString ExistingFolder(QWidget*, const QString&, const QString&) override { return {}; }
  void Message(QWidget*, const QString& text, ordnerpack::MessageIcon icon) override {
    message = text;
    failed = icon == ordnerpack::MessageIcon::Critical;
  }
  bool Question(QWidget*, const QString&) override { return false; }
  void OpenUrl(const QUrl&) override {}
  QString message;
  bool failed = false;

 private:
  QString archive_;
};

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "Aufruf: window-pack ORDNER ARCHIV\n");
    return 2;
  }
  AnsweringDialogs dialogs(QString::fromLocal8Bit(argv[2]));
  ordnerpack::SetCurrentDialogs(&dialogs);
  ordnerpack::Form1 form;
  form.show();
  QApplication::processEvents();
  form.txtOrdner->setText(QString::fromLocal8Bit(argv[1]));
  form.cmdMakeArchiv->click();
  std::printf("%s\n", dialogs.message.toLocal8Bit().constData());
  ordnerpack::SetCurrentDialogs(nullptr);
  return dialogs.failed || dialogs.message.isEmpty() ? 1 : 0;
}
