// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/win32/user_dialogs.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

namespace ordnerpack::win32 {
namespace {

UserDialogs* g_override = nullptr;

// Room for a long path (\\?\ and up to 32767 characters) and its NUL.
constexpr DWORD kPathRoom = 32768;

std::optional<std::wstring> RunFileDialog(HWND owner, const FileDialogRequest& request, bool save) {
  const std::wstring filter = SystemFilter(request.filter);
  std::vector<wchar_t> file(kPathRoom, L'\0');
  request.initial_file.copy(file.data(), kPathRoom - 1);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kPathRoom;
  dialog.lpstrInitialDir =
      request.initial_folder.empty() ? nullptr : request.initial_folder.c_str();
  dialog.lpstrDefExt =
      request.default_extension.empty() ? nullptr : request.default_extension.c_str();
  // Beyond the bare settings, on purpose: the save dialog asks before it
  // replaces a file (replacing an archive by mistake loses it), the open
  // dialog takes only a file that exists, and neither moves the program's
  // working folder.
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                 (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const BOOL chosen = save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
  // Cancel, and a dialog that could not be shown, both leave nothing chosen.
  if (!chosen) return std::nullopt;
  return std::wstring(file.data());
}

// Starts the browser in the folder given as its parameter.
int CALLBACK StartInFolder(HWND browser, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED && start != 0) {
    ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, start);
  }
  return 0;
}

// The browser's new look needs COM on this thread, in a single-threaded
// apartment; it is left as it was found.
class ComForDialogs {
 public:
  ComForDialogs() : initialized_(SUCCEEDED(::OleInitialize(nullptr))) {}
  ~ComForDialogs() {
    if (initialized_) ::OleUninitialize();
  }
  ComForDialogs(const ComForDialogs&) = delete;
  ComForDialogs& operator=(const ComForDialogs&) = delete;

 private:
  bool initialized_;
};

}  // namespace

std::wstring SystemFilter(const std::wstring& filter) {
  std::wstring system = filter;
  for (wchar_t& c : system) {
    if (c == L'|') c = L'\0';
  }
  system.push_back(L'\0');
  system.push_back(L'\0');
  return system;
}

std::optional<std::wstring> SystemDialogs::SaveFileName(HWND owner,
                                                        const FileDialogRequest& request) {
  return RunFileDialog(owner, request, true);
}

std::optional<std::wstring> SystemDialogs::OpenFileName(HWND owner,
                                                        const FileDialogRequest& request) {
  return RunFileDialog(owner, request, false);
}

std::wstring SystemDialogs::ExistingFolder(HWND owner, const std::wstring& prompt,
                                           const std::wstring& start_folder) {
  const ComForDialogs com;
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.lpszTitle = prompt.c_str();
  // Only file-system folders can be confirmed.
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  if (!start_folder.empty()) {
    browse.lpfn = StartInFolder;
    browse.lParam = reinterpret_cast<LPARAM>(start_folder.c_str());
  }
  PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&browse);
  if (item == nullptr) return std::wstring();
  wchar_t path[MAX_PATH] = {};
  ::SHGetPathFromIDListW(item, path);
  ::CoTaskMemFree(item);
  // An item without a file-system path leaves the buffer empty.
  return std::wstring(path);
}

void SystemDialogs::Message(HWND owner, const std::wstring& text, MessageIcon icon) {
  const UINT look = icon == MessageIcon::Critical ? MB_ICONERROR : MB_ICONINFORMATION;
  ::MessageBoxW(owner, text.c_str(), ApplicationTitle().c_str(), MB_OK | look);
}

bool SystemDialogs::Question(HWND owner, const std::wstring& text) {
  return ::MessageBoxW(owner, text.c_str(), ApplicationTitle().c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void SystemDialogs::OpenUrl(HWND owner, const std::wstring& address) {
  // The shell's answer is not looked at: a link that cannot open says nothing.
  ::ShellExecuteW(owner, L"Open", address.c_str(), L"", L"", SW_SHOWMAXIMIZED);
}

UserDialogs& CurrentDialogs() {
  static SystemDialogs system_dialogs;
  return g_override != nullptr ? *g_override : system_dialogs;
}

void SetCurrentDialogs(UserDialogs* dialogs) { g_override = dialogs; }

std::wstring ApplicationTitle() { return L"Ordnerpack"; }

}  // namespace ordnerpack::win32
