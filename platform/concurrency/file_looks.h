// SPDX-License-Identifier: GPL-3.0-or-later
// What the helper threads ask of the file system about the files of a folder,
// beside the file services the packer itself opens and reads files with.
// The system's calls are in posix/file_looks.cpp; no header names a type of
// the system's own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "platform/files/directory.h"
#include "platform/files/file_handle.h"

namespace ordnerpack {

// The size of the file `name` in `folder` stands for (through links); none
// where it cannot be looked at.
std::optional<std::int64_t> SizeAt(const Directory& folder, const std::string& name);

// A watch on the names of a folder, from its start: it tells which names may
// stand for other bytes than those read through them before (written,
// truncated, attributes changed, removed, renamed, replaced). Used by the
// thread that started it alone.
//
// The system queues a report while the change is made, before the call that
// makes it returns. Where it can, the watch has the system also signal the
// thread that started it then (SIGIO, owned by that thread), and reads its
// reports only once a signal came since its last read: a look costs no
// system call while nothing changes. The signal reaches the thread before it
// next runs its own code after the change (at once when the change is its
// own, or made by whatever it waited for), so no change made before a look
// goes unseen. Where the signal cannot be had, every look reads the reports.
class FolderWatch {
 public:
  // The watch on `folder`, which must outlive it; none where the folder's
  // file system is not known as local (FUSE, NFS, CIFS and the like: their
  // files may change from elsewhere, unseen) or no watch can be had (no
  // inotify instance left).
  static std::unique_ptr<FolderWatch> Start(const Directory& folder);
  // Whether this system has such watches at all.
  static bool Available();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Hands the watch to the calling thread, which alone looks from now on
  // (the signal then goes to it); its first look reads every report.
  void LookFromThisThread();
  // Whether nothing has been reported of `name` since the watch started, and
  // nothing was lost.
  bool Unchanged(const std::string& name);
  // The folder's device: a file on another one may change through its place
  // there.
  std::uint64_t device() const { return device_; }

 private:
  FolderWatch(FileHandle watch, std::uint64_t device) : watch_(std::move(watch)), device_(device) {}
  // Collects the names reported since the last look.
  void CollectChanges();
  // Whether a report may have come since the last collection.
  bool MayHaveNews();

  FileHandle watch_;
  const std::uint64_t device_;
  bool signalled_ = false;     // the system signals this thread with each report
  unsigned signals_seen_ = 0;  // the signals counted before the last collection
  std::unordered_set<std::string> changed_;
  bool all_changed_ = false;  // the watch lost events, or the folder itself went
};

// A file of a folder, looked at by a reader of the coming files. A reader
// never waits for a FIFO, never takes a terminal as its controlling
// terminal, and never reads through a symbolic link (a link is followed for
// a hint only).
class ComingFile {
 public:
  // Opens `name` and looks at the open file: one lookup of the name for
  // both, and what is read is what was looked at.
  static ComingFile Open(const Directory& folder, std::string name);
  // Looks at `name` by its name only: opened later, for a hint, so that a
  // reader that waits for room meanwhile holds no descriptor.
  static ComingFile Look(const Directory& folder, std::string name);

  // A regular file, or a link to one.
  bool regular() const { return regular_; }
  std::int64_t size() const { return size_; }
  // Whether this file's bytes can change only through its name in its
  // folder, on `device`, where a watch of the folder sees every change: not
  // a link, one name only (no hard link elsewhere), not mounted over its
  // name, on that device.
  bool ChangesOnlyThroughItsName(std::uint64_t device) const;
  // Reads the whole file, opened, into `into` (room for size() + 1 bytes,
  // one more to tell a file that grew): true when exactly size() bytes
  // came, then the end.
  bool ReadWhole(char* into);
  // Asks the system to read the first `bytes` into the page cache unless
  // they are there (opening the file where it is not open yet); returns
  // whether they were (a small file whose first byte is cached counts as
  // cached whole).
  bool Hint(std::int64_t bytes);

 private:
  ComingFile(const Directory& folder, std::string name) : folder_(folder), name_(std::move(name)) {}
  // Takes what a look (statx) found.
  void Take(const void* look);

  const Directory& folder_;
  const std::string name_;
  FileHandle file_;
  bool link_ = false;
  bool regular_ = false;
  bool mount_root_ = false;
  std::uint32_t links_ = 0;
  std::uint64_t device_ = 0;
  std::int64_t size_ = 0;
};

}  // namespace ordnerpack
