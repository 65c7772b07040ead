// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/file_handle.h"

#include "platform/files/win32/long_path.h"
#include "platform/files/win32/native.h"

namespace ordnerpack {
namespace {

using win32::AsHandle;
using win32::IsMissing;

DWORD AttributesOf(const std::wstring& long_path) {
  return ::GetFileAttributesW(long_path.c_str());
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (valid()) ::CloseHandle(AsHandle(fd_));
    fd_ = other.Release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (valid()) ::CloseHandle(AsHandle(fd_));
}

FileHandle::Native FileHandle::Release() {
  const Native fd = fd_;
  fd_ = -1;
  return fd;
}

int FileHandle::CloseReportingErrno() {
  const Native fd = Release();
  if (fd >= 0 && ::CloseHandle(AsHandle(fd)) == 0) return static_cast<int>(::GetLastError());
  return 0;
}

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
  if (attributes == INVALID_FILE_ATTRIBUTES) return IsMissing(::GetLastError());
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

std::optional<FileId> IdentityOf(const std::string& path) {
  const std::wstring long_path = win32::LongPath(path);
  if (win32::IsDevicePath(long_path)) return std::nullopt;
  const HANDLE file = ::CreateFileW(long_path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileId> id = win32::IdentityOf(file);
  ::CloseHandle(file);
  return id;
}

}  // namespace ordnerpack
