// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/user_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

namespace ordnerpack {
namespace {

UserDialogs* g_override = nullptr;

std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogRequest& request,
                                     QFileDialog::AcceptMode mode) {
  QFileDialog dialog(owner);
  // Qt's own dialog, so that it speaks the application's language.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                     : QFileDialog::ExistingFile);
  dialog.setNameFilter(request.name_filter);
  if (!request.default_suffix.isEmpty()) dialog.setDefaultSuffix(request.default_suffix);
  if (!request.initial_file.isEmpty()) dialog.selectFile(request.initial_file);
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

QString QtDialogs::ExistingFolder(QWidget* owner, const QString& prompt) {
  return QFileDialog::getExistingDirectory(
      owner, prompt, QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

void QtDialogs::Message(QWidget* owner, const QString& text, MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Information,
                  ApplicationTitle(), text, QMessageBox::Ok, owner);
  box.exec();
}

void QtDialogs::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

UserDialogs& CurrentDialogs() {
  static QtDialogs qt_dialogs;
  return g_override != nullptr ? *g_override : qt_dialogs;
}

void SetCurrentDialogs(UserDialogs* dialogs) { g_override = dialogs; }

bool InstallGermanTranslation() {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

QString ApplicationTitle() { return QStringLiteral("Ordnerpack"); }

void PumpEvents() { QCoreApplication::processEvents(); }

void SetWaitPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

void SetDefaultPointer() {
  while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
}

}  // namespace ordnerpack
