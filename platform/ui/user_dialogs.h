// SPDX-License-Identifier: GPL-3.0-or-later
// Everything in which a person makes a choice: file and folder dialogs,
// message boxes, and the browser that opens a link. The window reaches them
// through CurrentDialogs(); tests install a scripted double.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "platform/ui/message_icon.h"

class QWidget;

namespace ordnerpack {

struct FileDialogRequest {
  QString name_filter;     // Qt form: "Archiv (*.dat)"
  QString default_suffix;  // without the dot; empty for none
  QString initial_file;    // the last file name, or empty
  QString initial_folder;  // where to start when there is no file name, or empty
};

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // The chosen full path, or nullopt on Cancel. The save dialog asks before it
  // replaces an existing file.
  virtual std::optional<QString> SaveFileName(QWidget* owner, const FileDialogRequest& request) = 0;
  virtual std::optional<QString> OpenFileName(QWidget* owner, const FileDialogRequest& request) = 0;
  // An existing folder, or "" on Cancel; the browser starts in `start_folder`
  // when it is given.
  virtual QString ExistingFolder(QWidget* owner, const QString& prompt,
                                 const QString& start_folder) = 0;
  // Modal, with one OK button, titled with the application's title.
  virtual void Message(QWidget* owner, const QString& text, MessageIcon icon) = 0;
  // Modal, with the buttons Ja and Nein (the default); true for Ja.
  virtual bool Question(QWidget* owner, const QString& text) = 0;
  virtual void OpenUrl(const QUrl& url) = 0;
};

// The dialogs of the Qt toolkit, in the application's language.
class QtDialogs : public UserDialogs {
 public:
  std::optional<QString> SaveFileName(QWidget* owner, const FileDialogRequest& request) override;
  std::optional<QString> OpenFileName(QWidget* owner, const FileDialogRequest& request) override;
  QString ExistingFolder(QWidget* owner, const QString& prompt,
                         const QString& start_folder) override;
  void Message(QWidget* owner, const QString& text, MessageIcon icon) override;
  bool Question(QWidget* owner, const QString& text) override;
  void OpenUrl(const QUrl& url) override;
};

UserDialogs& CurrentDialogs();
// Replaces the dialogs (nullptr restores Qt's); the caller keeps ownership.
void SetCurrentDialogs(UserDialogs* dialogs);

// The application's title, which every message box carries.
QString ApplicationTitle();

// Lets the window process its pending events, then returns.
void PumpEvents();

// The screen-wide hourglass pointer, and back to the default.
void SetWaitPointer();
void SetDefaultPointer();

}  // namespace ordnerpack
