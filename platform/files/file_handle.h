// SPDX-License-Identifier: GPL-3.0-or-later
// Open descriptors and handles, and the identity of a file.
#pragma once

#include <cstdint>

namespace ordnerpack {

// An open file descriptor, closed on destruction. It holds the system's own
// value, wide enough for a Windows HANDLE as well as a POSIX descriptor.
class FileHandle {
 public:
  using Native = std::intptr_t;

  FileHandle() = default;
  explicit FileHandle(Native fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.Release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  // The POSIX descriptor.
  int get() const { return static_cast<int>(fd_); }
  Native native() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  Native Release();
  // Closes now; returns the error number of a failed close (a late write
  // error) or 0.
  int CloseReportingErrno();

 private:
  Native fd_ = -1;
};

// An identity of a file that survives renames: device and inode.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId& other) const {
    return device == other.device && inode == other.inode;
  }
};

}  // namespace ordnerpack
