// SPDX-License-Identifier: GPL-3.0-or-later
// Reading ahead of the packer. A file that is not in the page cache costs a
// wait for the disk when it is opened and again when it is read; one reader
// that takes the files in turn leaves the disk idle between its requests,
// while the disk could answer many at once. A few reader threads therefore
// warm the files that come next: each opens the file and asks the kernel to
// read it into the page cache (POSIX_FADV_WILLNEED), so that the packer's own
// open, fstat and read find everything there. The packer still opens, reads
// and checks every file itself; the readers change how long that takes, never
// what it yields.
//
// The readers stay a bounded window ahead of the packer: at most `files`
// files past the one the packer is on, and at most `bytes` bytes of them.
// They stop at once when the owner is destroyed (after a failure, a cancel or
// the end of the run), close each file right after warming it and are joined
// before the destructor returns. They never call into the caller apart from
// `name_at`, and they block every signal, so that signal handlers keep
// running on the caller's thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files/file_handle.h"

namespace ordnerpack {

class ReadAhead {
 public:
  // The name of file `index`; called on the reader threads, so it must only
  // read a list that stays unchanged while the ReadAhead lives.
  using NameAt = std::function<std::string_view(std::size_t index)>;

  struct Limits {
    std::size_t files;   // files warmed past the one the packer is on, at most
    std::int64_t bytes;  // bytes booked by those files, at most
    unsigned readers;    // reader threads
    // The readers start once the packer has taken longer than this per file
    // for two spans of a few milliseconds in a row, which files read from the
    // page cache do not; zero starts them at once.
    std::chrono::microseconds slow_file;
  };
  static constexpr Limits kDefaultLimits{256, 64LL << 20, 4, std::chrono::microseconds(25)};

  // Starts warming files 1, 2, … of `count` in `folder` (the packer opens
  // file 0 itself at once). A folder that cannot be opened warms nothing.
  ReadAhead(const std::string& folder, std::size_t count, NameAt name_at,
            Limits limits = kDefaultLimits);
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  // Stops the readers and waits for them; no descriptor stays open.
  ~ReadAhead();

  // The packer is on file `index` and done with every file before it. Cheap:
  // two atomic accesses, and a wake-up once a quarter of the window is free.
  void Reached(std::size_t index);

 private:
  using Clock = std::chrono::steady_clock;
  void Start();
  void StartIfSlow(std::size_t index);
  void Run();
  // Takes the next file to warm; false at the end or on stop.
  bool Claim(std::size_t& index);
  // Books `size` bytes for file `index` within the byte bound; false when the
  // packer has reached the file meanwhile, or on stop.
  bool Book(std::size_t index, std::int64_t size);
  // Gives up the booking turn of a file that is not warmed.
  void Forget(std::size_t index);
  // Forgets the bookings of the files the packer has reached.
  void Retire();
  // Lets the readers that wait for their turn to book look again.
  void NextInTurn();
  // Waits until the packer reaches `index` (or a stop); the lock is held.
  void WaitForPacker(std::unique_lock<std::mutex>& lock, std::size_t index);
  bool Warm(const std::string& name, std::int64_t size) const;

  const Limits limits_;
  const std::size_t count_;
  const NameAt name_at_;
  const FileHandle folder_;

  // The packer's side.
  bool started_ = false;
  Clock::time_point judged_since_;
  std::size_t judged_from_ = 0;
  int slow_spans_ = 0;
  std::atomic<std::size_t> reached_{0};  // the file the packer is on
  static constexpr std::size_t kNobodyWaits = SIZE_MAX;
  std::atomic<std::size_t> wake_at_{kNobodyWaits};  // the least reached_ a reader waits for

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::size_t next_ = 1;     // the next file to claim
  std::size_t retired_ = 0;  // bookings below this file are forgotten
  std::int64_t booked_total_ = 0;
  std::size_t cached_run_ = 0;
  std::deque<std::size_t> unbooked_;  // claimed files, in order, until booked
  std::size_t waiting_for_turn_ = 0;
  std::vector<std::int64_t> booked_;  // bytes booked per file, at index % (files + 1)
  std::vector<std::thread> readers_;
};

}  // namespace ordnerpack
