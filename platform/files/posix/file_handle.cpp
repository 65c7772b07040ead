// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/file_handle.h"

#include <unistd.h>

#include <cerrno>

namespace ordnerpack {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(get());
    fd_ = other.Release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(get());
}

FileHandle::Native FileHandle::Release() {
  const Native fd = fd_;
  fd_ = -1;
  return fd;
}

int FileHandle::CloseReportingErrno() {
  const auto fd = static_cast<int>(Release());
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace ordnerpack
