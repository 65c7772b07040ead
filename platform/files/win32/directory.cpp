// SPDX-License-Identifier: GPL-3.0-or-later
// Folders on Windows: held open without leave to delete, so that nobody can
// rename or remove them during a run, and named by their full path.
#include "platform/files/directory.h"

#include "platform/files/win32/long_path.h"
#include "platform/files/win32/native.h"
#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {
namespace {

// Opens the folder at `long_path`; returns its error code, or 0.
DWORD OpenFolder(const std::wstring& long_path, FileHandle& handle) {
  handle = win32::Owned(::CreateFileW(long_path.c_str(), FILE_LIST_DIRECTORY,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return ::GetLastError();
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(win32::AsHandle(handle.native()), &info) == 0) {
    return ::GetLastError();
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    handle = FileHandle();
    return ERROR_DIRECTORY;
  }
  return 0;
}

std::string FolderPath(const std::wstring& long_path) {
  std::string path = win32::ToUtf8(long_path);
  if (path.back() != '\\') path += '\\';
  return path;
}

}  // namespace

const Directory& Directory::Current() {
  // Names are joined to nothing: the system reads them against the
  // current folder.
  static const Directory current{FileHandle()};
  return current;
}

Directory Directory::Open(const std::string& path) {
  const std::wstring long_path = win32::LongPath(path);
  FileHandle handle;
  if (const DWORD error = OpenFolder(long_path, handle)) {
    ThrowSystemError(
        // TRANSLATORS: %1 is the folder's quoted name.
        Format(Tr("Der Ordner %1 kann nicht geöffnet werden"), {Quoted(DisplayName(path))}),
        static_cast<int>(error));
  }
  return Directory(std::move(handle), FolderPath(long_path));
}

Directory Directory::OpenDestination(const std::string& folder, const std::string& shown) {
  const DWORD attributes =
      ::GetFileAttributesW(win32::LongPath(shown.empty() ? "\\" : shown).c_str());
  const bool no_folder =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  const std::wstring long_path = win32::LongPath(folder);
  FileHandle handle;
  const DWORD error = no_folder ? ERROR_DIRECTORY : OpenFolder(long_path, handle);
  if (error == ERROR_DIRECTORY) {
    // TRANSLATORS: %1 is the destination folder's quoted name.
    throw Error(Format(Tr("Der Zielordner %1 ist kein Ordner."), {Quoted(DisplayName(shown))}));
  }
  if (win32::IsMissing(error)) {
    // TRANSLATORS: %1 is the destination folder's quoted name.
    throw Error(Format(Tr("Der Zielordner %1 existiert nicht."), {Quoted(DisplayName(shown))}));
  }
  if (error != 0) {
    ThrowSystemError(
        // TRANSLATORS: %1 is the destination folder's quoted name.
        Format(Tr("Der Zielordner %1 kann nicht geöffnet werden"), {Quoted(DisplayName(shown))}),
        static_cast<int>(error));
  }
  return Directory(std::move(handle), FolderPath(long_path));
}

Directory Directory::CreateDestination(const std::string& folder, const std::string& shown) {
  const std::string what = Format(
      // TRANSLATORS: %1 is the destination folder's quoted name.
      Tr("Der Zielordner %1 kann nicht angelegt werden"), {Quoted(DisplayName(shown))});
  std::wstring long_path = win32::LongPath(folder);
  while (!long_path.empty() && long_path.back() == L'\\') long_path.pop_back();
  // The parts after the root: \\?\C:\ or \\?\UNC\server\share\.
  std::size_t root = long_path.find(L'\\', 4);
  if (long_path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    root = long_path.find(L'\\', long_path.find(L'\\', 8) + 1);
  }
  for (std::size_t end = long_path.find(L'\\', root + 1);; end = long_path.find(L'\\', end + 1)) {
    const std::wstring part = long_path.substr(0, end);
    if (::CreateDirectoryW(part.c_str(), nullptr) == 0) {
      const DWORD error = ::GetLastError();
      // A file in the way says so when the folder is opened.
      if (error != ERROR_ALREADY_EXISTS) ThrowSystemError(what, static_cast<int>(error));
    }
    if (end == std::wstring::npos) break;
  }
  return OpenDestination(folder, shown);
}

bool Directory::Holds(const std::string& name) const {
  const std::wstring long_path = win32::LongPath(path_ + name);
  if (::GetFileAttributesW(long_path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  // What cannot be looked at counts as there: it is left alone.
  return !win32::IsMissing(::GetLastError());
}

}  // namespace ordnerpack
