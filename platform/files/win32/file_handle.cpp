// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/file_handle.h"

#include "platform/files/win32/native.h"

namespace ordnerpack {
namespace {

using win32::AsHandle;

}  // namespace

// The handle held so far is closed before the other's is taken over. Without the self-check,
// assigning an object to itself would leave it holding a closed handle.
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

// Ownership is given up first, so the destructor does not close the handle again, even after a
// failure here.
int FileHandle::CloseReportingErrno() {
  const Native fd = Release();
  if (fd >= 0 && ::CloseHandle(AsHandle(fd)) == 0) return static_cast<int>(::GetLastError());
  return 0;
}

}  // namespace ordnerpack
