// SPDX-License-Identifier: GPL-3.0-or-later
// Everything in which a person makes a choice on Windows: the save and open
// dialogs, the folder browser, message boxes, the question before a run is
// stopped, and the shell that opens a link. The window reaches them through
// CurrentDialogs(); tests install a scripted double. Texts and paths are
// UTF-16, as Windows' wide calls take them.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/message_icon.h"
#include "platform/ui/win32/windows_api.h"

namespace ordnerpack::win32 {

struct FileDialogRequest {
  // "description|mask", for example "Archiv (*.dat)|*.dat".
  std::wstring filter;
  // Added to a name typed without an extension, without the dot; "" for none.
  std::wstring default_extension;
  std::wstring initial_file;    // the last file name, or ""
  std::wstring initial_folder;  // where to start when there is no file name, or ""
};

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // The chosen full path, or nullopt on Cancel. The save dialog asks before
  // it replaces an existing file; the open dialog takes only one that exists.
  virtual std::optional<std::wstring> SaveFileName(HWND owner,
                                                   const FileDialogRequest& request) = 0;
  virtual std::optional<std::wstring> OpenFileName(HWND owner,
                                                   const FileDialogRequest& request) = 0;
  // A file-system folder as the shell gives it (a drive root keeps its "\"),
  // or "" on Cancel; the browser starts in `start_folder` when it is given.
  virtual std::wstring ExistingFolder(HWND owner, const std::wstring& prompt,
                                      const std::wstring& start_folder) = 0;
  // Modal, with one OK button, titled with the application's title.
  virtual void Message(HWND owner, const std::wstring& text, MessageIcon icon) = 0;
  // Modal, with the buttons Yes and No (the default); true for Yes.
  virtual bool Question(HWND owner, const std::wstring& text) = 0;
  // The shell's verb "Open" on `address`, its window maximized.
  virtual void OpenUrl(HWND owner, const std::wstring& address) = 0;
};

// The system's own dialogs, in the language of Windows.
class SystemDialogs : public UserDialogs {
 public:
  std::optional<std::wstring> SaveFileName(HWND owner, const FileDialogRequest& request) override;
  std::optional<std::wstring> OpenFileName(HWND owner, const FileDialogRequest& request) override;
  std::wstring ExistingFolder(HWND owner, const std::wstring& prompt,
                              const std::wstring& start_folder) override;
  void Message(HWND owner, const std::wstring& text, MessageIcon icon) override;
  bool Question(HWND owner, const std::wstring& text) override;
  void OpenUrl(HWND owner, const std::wstring& address) override;
};

UserDialogs& CurrentDialogs();
// Replaces the dialogs (nullptr restores the system's); the caller keeps
// ownership.
void SetCurrentDialogs(UserDialogs* dialogs);

// The application's title, which every message box carries.
std::wstring ApplicationTitle();

// "Archiv (*.dat)|*.dat" as the common dialogs take it: the pairs separated
// by NULs, the whole ended by two.
std::wstring SystemFilter(const std::wstring& filter);

}  // namespace ordnerpack::win32
