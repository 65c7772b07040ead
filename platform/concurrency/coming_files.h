// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the coming files ahead of the packer, which writes the archive in
// listing order. Opening and reading a small file costs more than putting
// its bytes into the archive, and a file that is not in the page cache costs
// a wait for the disk; one packer that takes the files in turn leaves both
// the other cores and the disk idle. A few reader threads therefore go
// through the coming files in one pass, each file opened once:
//   - a small file whose every change the folder's watch sees is read whole
//     (with one byte more, to tell a file that grew), and the packer takes
//     those bytes at its turn unless the watch has reported its name since;
//   - any other regular file gets a hint: the system is asked to read it into
//     the page cache (POSIX_FADV_WILLNEED), so that the packer's own open,
//     look and read find everything there. The packer opens, reads and
//     checks such a file itself; the hint changes how long that takes, never
//     what it yields.
// Left to the packer's own read at the file's turn, because a change may come
// where the watch does not look:
//   - a symbolic link, packed with its target's content: the target, or a
//     link on the way to it, may change anywhere;
//   - a file with more than one name (hard links), which may be written
//     through another;
//   - a file mounted over its name, or on another file system;
//   - every file of a folder on a file system whose files may change from
//     elsewhere (FUSE, NFS, CIFS and the like: any not known as local), and
//     every file where the folder cannot be watched (no inotify instance to
//     be had): then no content is read ahead at all, only hints are given,
//     and only once the packer is seen to wait for the disk.
// What the watch cannot see: a write through a shared memory mapping (it
// makes no event), and a write through a name or descriptor the file got
// elsewhere after it was read ahead (a hard link made meanwhile). In every
// other case where the bytes read ahead cannot stand for the file (a large
// file, a failed open or read) the packer opens and reads the file itself,
// so that what it packs and how it fails are those of its own read at the
// file's turn.
//
// One window bounds it all: at most `files` files past the one the packer is
// on, `held_bytes` bytes of content held for them and `hinted_bytes` bytes
// asked into the page cache; the file the packer waits for always goes in.
// The readers hold a descriptor only while they look at a file, never call
// into the caller apart from `name_at`, stop when the owner is destroyed
// and are joined before the destructor returns.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "platform/concurrency/file_looks.h"
#include "platform/concurrency/monitor.h"
#include "platform/concurrency/slot_buffer.h"
#include "platform/concurrency/workers.h"
#include "platform/files/directory.h"

namespace ordnerpack {

class ComingFiles {
 public:
  // The name of file `index`; called on the reader threads, so it must only
  // read a list that stays unchanged while the ComingFiles lives.
  using NameAt = std::function<std::string_view(std::size_t index)>;

  struct Limits {
    std::size_t files = 256;                        // the window: files past the packer's, at most
    std::size_t held_bytes = std::size_t{4} << 20;  // bytes of content held, at most
    std::int64_t hinted_bytes = std::int64_t{64} << 20;  // bytes asked into the page cache, at most
    std::int64_t largest = 0;                            // larger files get a hint, not a read
    unsigned readers = 4;  // reader threads; each holds one descriptor, the watch one more
    bool contents = true;  // false: hints only
    // With hints only, the readers start once the packer has taken longer
    // than this per file for two spans of a few milliseconds in a row, which
    // files read from the page cache do not; zero starts them at once.
    std::chrono::microseconds slow_file{25};
  };

  // Starts on the files of `count` in `folder`, which must outlive this
  // object. `watch`, where given, is a watch on `folder` started before
  // (while it was listed), taken instead of starting one.
  ComingFiles(const Directory& folder, std::size_t count, NameAt name_at, Limits limits,
              std::unique_ptr<FolderWatch> watch = nullptr);
  ComingFiles(const ComingFiles&) = delete;
  ComingFiles& operator=(const ComingFiles&) = delete;
  // Stops the readers and waits for them; no descriptor stays open.
  ~ComingFiles();

  // The packer is on file `index` and done with every file before it: the
  // content of file `index`, read ahead and still what the file holds, valid
  // until the next call; none when the packer must read the file itself.
  // Called in ascending order from one thread, for 0, 1, 2, …; files passed
  // over count as done with once read.
  std::optional<std::string_view> Take(std::size_t index);

  // Whether the contents of small files are read ahead (else: hints only).
  bool reads_contents() const { return watch_ != nullptr; }
  // The reader threads running.
  std::size_t readers() const { return readers_.size(); }

 private:
  using Clock = std::chrono::steady_clock;

  // A slot belongs to the reader that claimed its file until the reader
  // stores `done`, then to the packer until it stores a later taken_
  // (monitor.h rule 2).
  struct alignas(64) Slot {
    // index + 1 once looked at: the reader stores it (release) in Publish
    // of `looked_at`, on which the packer waits for this slot alone.
    std::atomic<std::size_t> done{0};
    Monitor looked_at;
    std::size_t held = 0;             // content bytes booked for the file
    std::int64_t hinted = 0;          // hinted bytes booked for the file
    SlotBuffer bytes;                 // the content read
    std::optional<std::size_t> size;  // its size; none: left to the packer
  };

  void StartReaders(std::size_t from);
  void StartIfSlow(std::size_t index);
  void Run();
  void LookAt(std::size_t index, Slot& slot);
  // Books `bytes` of `total` for file `index` within `limit`: at once where
  // they fit and no file nearer to the packer waits for room, else in turn,
  // the nearest first; the file the packer waits for always goes in. False
  // on stop.
  template <typename Count>
  bool Book(std::size_t index, std::atomic<Count>& total, Count bytes, Count limit);
  // Hands file `index` to the packer.
  void Done(std::size_t index) {
    Slot& slot = SlotOf(index);
    slot.looked_at.Publish([&] { slot.done.store(index + 1, std::memory_order_release); });
  }
  // The first file past the window.
  std::size_t WindowEnd() const {
    return taken_.load(std::memory_order_acquire) + limits_.files + first_;
  }
  Slot& SlotOf(std::size_t index) { return slots_[index % slots_.size()]; }

  const Directory& folder_;
  const std::size_t count_;
  const NameAt name_at_;
  const Limits limits_;
  // Made before the readers start, then the packer's alone (its Unchanged).
  std::unique_ptr<FolderWatch> watch_;
  // The first file the readers look at: the packer opens file 0 itself at
  // once when there are only hints to give. Fixed before the readers start.
  std::size_t first_ = 0;
  // One for each file of the window, and one for the packer's own.
  std::vector<Slot> slots_;

  // The packer waits on a slot's monitor for its file, the readers wait on
  // room_ for the packer and for each other: a change takes a lock only where
  // somebody waits for that very change.
  Monitor room_;
  // Atomics (monitor.h rule 1), each written in Publish or Change of the
  // monitor its waiters wait on. Those the packer writes with every file and
  // those the readers write with every file sit on cache lines of their own,
  // so that neither side's writes evict the other's (as do the slots):
  alignas(64) std::atomic<std::size_t> taken_{0};  // the file the packer is on; the packer
  std::atomic<std::size_t> passing_to_{0};         // files below are passed over unread; the packer
  std::atomic<bool> stop_{false};                  // the destructor
  alignas(64) std::atomic<std::size_t> next_{0};   // the next file to claim; the readers
  alignas(64) std::atomic<std::size_t> held_{
      0};                                // content bytes booked; readers add, the packer gives back
  std::atomic<std::int64_t> hinted_{0};  // hinted bytes booked; the same
  alignas(64) std::atomic<std::size_t> cached_run_{
      0};                              // hints in a row that found the file cached; readers
  std::atomic<std::size_t> short_{0};  // files waiting for room to book; readers
  // Guarded by room_: the files waiting for room, nearest first; readers.
  std::set<std::size_t> short_of_room_;

  // The packer's alone.
  std::size_t current_ = 0;       // its own copy of taken_
  std::size_t readers_from_ = 0;  // the first file the readers were started at
  bool handed_out_ = false;       // the slot of current_ was waited for, and is the packer's
  bool started_ = false;
  Clock::time_point judged_since_;
  std::size_t judged_from_ = 0;
  int slow_spans_ = 0;
  Workers readers_;
};

}  // namespace ordnerpack
