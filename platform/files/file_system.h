// SPDX-License-Identifier: GPL-3.0-or-later
// File-system services of the archive engine, on POSIX. Every handle is
// RAII; every failure is an Error with a German message naming the file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ordnerpack {

// An open file descriptor, closed on destruction.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.Release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release();
  // Closes now and reports a failed close (a late write error) as errno.
  int CloseReportingErrno();

 private:
  int fd_ = -1;
};

// An identity of a file that survives renames: device and inode.
struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId& other) const {
    return device == other.device && inode == other.inode;
  }
};

// Appends "/" unless the folder already ends in one; "" becomes "/".
std::string WithTrailingSeparator(std::string folder);

// Splits "dir/name" into its folder ("." when there is none) and its name.
std::pair<std::string, std::string> SplitPath(const std::string& path);

// Plain files only: regular files and links to regular files; no hidden
// (dot) names, no folders, devices, FIFOs or sockets. Names in the order the
// folder yields them. A file whose identity equals `exclude` is left out.
std::vector<std::string> ListPlainFiles(const std::string& folder, const std::string& mask,
                                        const std::optional<FileId>& exclude);

// True when `path` names a regular file or a link to one.
bool IsPlainFile(const std::string& path);
std::optional<FileId> IdentityOf(const std::string& path);

// An open folder; files are created and renamed relative to it so that a
// folder swapped for a link during a run cannot redirect a write.
class Directory {
 public:
  static Directory Open(const std::string& path);
  int fd() const { return handle_.get(); }
  const std::string& path() const { return path_; }

 private:
  Directory(FileHandle handle, std::string path)
      : handle_(std::move(handle)), path_(std::move(path)) {}
  FileHandle handle_;
  std::string path_;
};

// A file being written into a folder, which appears under its final name
// only when complete and is removed if it is not committed. It is created with
// O_EXCL and mode 0666 less the umask, never through a link. With
// Placement::kTemporary it starts under an unpredictable hidden name and is
// renamed over the final name by CommitAs. With Placement::kInPlaceWhenNew a
// name that does not exist yet is created directly (no rename needed); an
// existing name still goes through a temporary file, so it is replaced, never
// written into.
class PendingFile {
 public:
  enum class Placement { kTemporary, kInPlaceWhenNew };
  // `display` names the file being produced, for messages.
  PendingFile(const Directory& dir, const std::string& final_name, std::string display,
              Placement placement);
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  int fd() const { return handle_.get(); }
  // Closes the file and puts it under its final name.
  void Commit();

 private:
  bool TryCreate(const std::string& name);

  const Directory& dir_;
  std::string final_name_;
  std::string display_;
  std::string created_name_;
  FileHandle handle_;
  bool committed_ = false;
};

// Writes all bytes or throws; `what` names the file for the message.
void WriteAll(int fd, const char* data, std::size_t size, const std::string& what);

// Called between blocks of a long copy; may throw to stop the copy.
using BlockHook = std::function<void()>;

// Copies exactly `length` bytes starting at `in_offset` of `in_fd` to the
// current position of `out_fd`, through a 1 MiB mapped window (falling back to
// copy_file_range, then to read/write), calling `between_blocks` every 32 MiB.
// Throws Error (read_what / write_what in the message) when fewer bytes are
// there or a write fails.
void CopyRange(int in_fd, std::int64_t in_offset, int out_fd, std::int64_t length,
               const std::string& read_what, const std::string& write_what,
               const BlockHook& between_blocks);

// Reads up to `size` bytes at `offset`, retrying short reads; returns the count.
std::size_t ReadAt(int fd, char* data, std::size_t size, std::int64_t offset,
                   const std::string& what);

}  // namespace ordnerpack
