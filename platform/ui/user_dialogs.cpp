// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/user_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

namespace ordnerpack {
namespace {

UserDialogs* g_override = nullptr;

// The columns of Qt's file list.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// Qt's file list formats sizes and dates in the system's locale, which may be
// C; this shows them in the program's own locale (QLocale's default) instead.
class LocalFileDetails : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr ||
        (index.column() != kSizeColumn && index.column() != kDateColumn)) {
      return QIdentityProxyModel::data(index, role);
    }
    const QFileInfo info = files->fileInfo(mapToSource(index));
    if (index.column() == kDateColumn) {
      return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
    }
    return info.isDir() ? QString() : QLocale().formattedDataSize(info.size());
  }
};

// Widens the size, type and date columns to what the shown folder needs, so
// that no entry and no heading is cut; they never shrink while the dialog is
// open, so the columns do not jump from folder to folder.
void KeepColumnsWhole(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr || view->model() == nullptr) return;
  QPointer<QTreeView> guarded(view);
  auto* timer = new QTimer(&dialog);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, view, [guarded] {
    if (!guarded) return;
    for (const int column : {kSizeColumn, kTypeColumn, kDateColumn}) {
      const int before = guarded->header()->sectionSize(column);
      guarded->resizeColumnToContents(column);
      if (guarded->header()->sectionSize(column) < before) {
        guarded->header()->resizeSection(column, before);
      }
    }
  });
  const auto later = [timer] { timer->start(0); };
  QAbstractItemModel* model = view->model();
  QObject::connect(model, &QAbstractItemModel::rowsInserted, timer, later);
  QObject::connect(model, &QAbstractItemModel::layoutChanged, timer, later);
  QObject::connect(model, &QAbstractItemModel::modelReset, timer, later);
  later();
}

// Qt's own dialog, so that it speaks the application's language, in a size
// that shows the list's columns whole.
void PrepareDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setProxyModel(new LocalFileDetails(&dialog));
  dialog.setViewMode(QFileDialog::Detail);
  KeepColumnsWhole(dialog);
  const QSize hint = dialog.sizeHint();
  dialog.resize(qMax(hint.width(), 820), qMax(hint.height(), 480));
}

std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogRequest& request,
                                     QFileDialog::AcceptMode mode) {
  QFileDialog dialog(owner);
  PrepareDialog(dialog);
  dialog.setAcceptMode(mode);
  // Two things the dialogs do beyond their bare settings, on purpose: the
  // save dialog asks before it replaces an existing file (Qt's default,
  // kept: replacing an archive by mistake loses it), and the open dialog
  // accepts only a file that exists, so that a typing error is caught in
  // the dialog rather than as a missing archive afterwards.
  dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                     : QFileDialog::ExistingFile);
  dialog.setNameFilter(request.name_filter);
  if (!request.default_suffix.isEmpty()) dialog.setDefaultSuffix(request.default_suffix);
  if (!request.initial_file.isEmpty()) {
    dialog.selectFile(request.initial_file);
  } else if (!request.initial_folder.isEmpty() && QDir(request.initial_folder).exists()) {
    dialog.setDirectory(request.initial_folder);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace

std::optional<QString> QtDialogs::SaveFileName(QWidget* owner, const FileDialogRequest& request) {
  return RunFileDialog(owner, request, QFileDialog::AcceptSave);
}

std::optional<QString> QtDialogs::OpenFileName(QWidget* owner, const FileDialogRequest& request) {
  return RunFileDialog(owner, request, QFileDialog::AcceptOpen);
}

QString QtDialogs::ExistingFolder(QWidget* owner, const QString& prompt,
                                  const QString& start_folder) {
  QFileDialog dialog(owner, prompt);
  PrepareDialog(dialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!start_folder.isEmpty() && QDir(start_folder).exists()) dialog.setDirectory(start_folder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

void QtDialogs::Message(QWidget* owner, const QString& text, MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Information,
                  ApplicationTitle(), text, QMessageBox::Ok, owner);
  box.exec();
}

bool QtDialogs::Question(QWidget* owner, const QString& text) {
  QMessageBox box(QMessageBox::Question, ApplicationTitle(), text,
                  QMessageBox::Yes | QMessageBox::No, owner);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void QtDialogs::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

UserDialogs& CurrentDialogs() {
  static QtDialogs qt_dialogs;
  return g_override != nullptr ? *g_override : qt_dialogs;
}

void SetCurrentDialogs(UserDialogs* dialogs) { g_override = dialogs; }

QString ApplicationTitle() { return QStringLiteral("Ordnerpack"); }

void PumpEvents() { QCoreApplication::processEvents(); }

void SetWaitPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

void SetDefaultPointer() {
  while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
}

}  // namespace ordnerpack
