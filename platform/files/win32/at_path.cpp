// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/at_path.h"

#include <windows.h>

#include <string_view>

#include "platform/files/win32/long_path.h"
#include "platform/files/win32/native.h"
#include "platform/process/win32/standard_handles.h"

namespace ordnerpack {
namespace {

using win32::IsMissing;

DWORD AttributesOf(const std::wstring& long_path) {
  return ::GetFileAttributesW(long_path.c_str());
}

}  // namespace

// A named pipe (\\.\pipe\…) is where another program reads what is
// written.
bool IsPipe(const std::string& path) {
  const std::wstring long_path = win32::LongPath(path);
  constexpr std::wstring_view kPipes = L"\\\\.\\pipe\\";
  return long_path.size() > kPipes.size() &&
         ::CompareStringOrdinal(long_path.c_str(), static_cast<int>(kPipes.size()), kPipes.data(),
                                static_cast<int>(kPipes.size()), TRUE) == CSTR_EQUAL;
}

bool IsRegularFileOrNothing(const std::string& path) {
  const std::wstring long_path = win32::LongPath(path);
  if (win32::IsDevicePath(long_path)) return false;
  const DWORD attributes = AttributesOf(long_path);
  // A missing path counts as nothing there and gives true; any other error, such as denied access,
  // gives false.
  if (attributes == INVALID_FILE_ATTRIBUTES) return IsMissing(::GetLastError());
  // A symbolic link is a reparse point and gives false, whatever it leads to.
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

std::optional<FileId> IdentityOf(const std::string& path) {
  const std::wstring long_path = win32::LongPath(path);
  if (win32::IsDevicePath(long_path)) return std::nullopt;
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened. Links are followed, so the
  // identity is that of the target.
  const HANDLE file = ::CreateFileW(long_path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileId> id = win32::IdentityOf(file);
  ::CloseHandle(file);
  return id;
}

bool PathIsStandardStream(const std::string& path, StandardStream stream) {
  const HANDLE handle = win32::StandardHandle(stream);
  // Only a file on a disk is compared; a console, a pipe or a missing handle gives false before
  // the path is opened.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      ::GetFileType(handle) != FILE_TYPE_DISK) {
    return false;
  }
  // Access 0 suffices to query the file and does not clash with the share mode under which the
  // stream was opened.
  const HANDLE file = ::CreateFileW(win32::LongPath(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::optional<FileId> id = win32::IdentityOf(file);
  ::CloseHandle(file);
  // Two empty optionals compare equal, so `id` is tested first: a failed lookup is no match.
  return id && id == win32::IdentityOf(handle);
}

}  // namespace ordnerpack
