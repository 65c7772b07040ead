// SPDX-License-Identifier: GPL-3.0-or-later
// Open descriptors and what the engine needs to know of a path before it
// opens it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// True when `path` names a FIFO or a socket, or a link to one: what is
// written there goes to another program.
bool IsPipe(const std::string& path);

// True when `path` itself (not followed) is a regular file or nothing at all;
// false for a link, a FIFO, a device, a folder, or what cannot be looked at.
bool IsRegularFileOrNothing(const std::string& path);

// The identity of the file `path` names (through links), if there is one.
std::optional<FileId> IdentityOf(const std::string& path);

}  // namespace ordnerpack
