// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the content of the coming small files on several threads while the
// packer writes the archive in listing order. Opening and reading a file
// costs more than putting its bytes into the archive, and reading scales
// over threads where one packer cannot.
//
// A reader opens a file as the packer would (never waiting for a FIFO, never
// taking a terminal), takes only a regular file of at most `largest` bytes
// and reads it whole, with one byte more to tell a file that grew. The
// folder is watched (inotify) from before the first read: a file that was
// written, truncated, had its attributes changed, was removed, renamed or
// replaced in the folder before its turn is read again by the packer. The
// watch reports what is done through the file's name in this folder, so a
// file whose changes may come from elsewhere is left to the packer, which
// reads it at its turn:
//   - a symbolic link, packed with its target's content: the target, or a
//     link on the way to it, may change anywhere;
//   - a file with more than one name (hard links), which may be written
//     through another;
//   - a file mounted over its name, or on another file system;
//   - every file of a folder on a file system whose files may change from
//     elsewhere (FUSE, NFS, CIFS and the like: any not known as local);
//   - every file where the folder cannot be watched (no inotify instance to
//     be had): nothing is read ahead at all.
// What the watch cannot see: a write through a shared memory mapping (it
// makes no event), and a write through a name or descriptor the file got
// elsewhere after it was read ahead (a hard link made meanwhile). In every
// other case where the bytes read ahead cannot stand for the file (a large
// file, a failed open or read) the packer opens and reads the file itself
// too, so that what it packs and how it fails are those of its own read at
// the file's turn.
//
// Bounded: at most `files` files and `bytes` bytes are read ahead of the
// packer. The readers block every signal, hold a descriptor only while they
// read a file, stop when the owner is destroyed and are joined before the
// destructor returns.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/files/directory.h"
#include "platform/files/file_handle.h"
#include "platform/concurrency/wait_point.h"

namespace ordnerpack {

class ContentReadAhead {
 public:
  // The name of file `index`; called on the reader threads, so it must only
  // read a list that stays unchanged while the ContentReadAhead lives.
  using NameAt = std::function<std::string_view(std::size_t index)>;

  struct Limits {
    std::size_t files;     // files read ahead of the packer, at most
    std::size_t bytes;     // bytes held for them, at most
    unsigned readers;      // reader threads; each holds one descriptor, the watch one more
    std::int64_t largest;  // larger files are left to the packer
  };

  // Starts reading files 0, 1, … of `count` in `folder`, which must outlive
  // this object.
  ContentReadAhead(const Directory& folder, std::size_t count, NameAt name_at, Limits limits);
  ContentReadAhead(const ContentReadAhead&) = delete;
  ContentReadAhead& operator=(const ContentReadAhead&) = delete;
  ~ContentReadAhead();

  // The content of file `index`, read ahead and still what the file holds,
  // valid until the next call; none when the packer must read the file
  // itself. Called for 0, 1, 2, … in order, from one thread.
  std::optional<std::string_view> Take(std::size_t index);

 private:
  struct Slot {
    std::atomic<std::size_t> ready{0};  // index + 1 of the file it holds, once read
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;  // of `bytes`; small buffers are kept for the next file
    std::size_t booked = 0;
    std::optional<std::size_t> size;  // none: left to the packer
  };

  // Whether changes to the folder's files can only come through this
  // system, where the watch sees them; notes the folder's device.
  bool OnLocalFileSystem();
  bool Watch();
  // Collects the names the watch has reported since the last look.
  void CollectChanges();
  bool Unchanged(std::size_t index);
  void Run();
  void Read(std::size_t index, Slot& slot);
  // Whether the open `file` is one whose changes the watch can see, and
  // small enough; `size` is its size.
  bool MayReadAhead(int file, std::int64_t& size) const;
  bool Book(std::size_t index, std::size_t size);
  bool WithinWindow(std::size_t index) const;

  const Directory& folder_;
  const std::size_t count_;
  const NameAt name_at_;
  const Limits limits_;
  std::vector<Slot> slots_;
  std::uint64_t folder_device_ = 0;
  FileHandle watch_;  // inotify on the folder
  std::unordered_set<std::string> changed_;
  bool all_changed_ = false;  // the watch lost events
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> next_{0};   // the next file to claim
  std::atomic<std::size_t> taken_{0};  // files the packer is done with
  std::atomic<std::size_t> booked_{0};
  std::size_t current_ = SIZE_MAX;  // the slot handed out last
  WaitPoint read_;                  // the packer waits for a file
  WaitPoint room_;                  // the readers wait for the packer
  std::vector<std::thread> readers_;
};

}  // namespace ordnerpack
