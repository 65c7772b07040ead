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

bool IsPlainFile(const std::string& path) {
  const std::wstring long_path = win32::LongPath(path);
  if (win32::IsDevicePath(long_path)) return false;
  const DWORD attributes = AttributesOf(long_path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsStream(const std::string& path) { return win32::IsDevicePath(win32::LongPath(path)); }

bool IsRegularFileOrNothing(const std::string& path) {
  const std::wstring long_path = win32::LongPath(path);
  if (win32::IsDevicePath(long_path)) return false;
  const DWORD attributes = AttributesOf(long_path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return IsMissing(::GetLastError());
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

PathKind KindOf(const std::string& path) {
  const std::wstring long_path = win32::LongPath(path);
  if (win32::IsDevicePath(long_path)) return PathKind::kOther;
  const DWORD attributes = AttributesOf(long_path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return IsMissing(::GetLastError()) ? PathKind::kNothing : PathKind::kOther;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder : PathKind::kOther;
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
