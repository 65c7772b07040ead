// SPDX-License-Identifier: GPL-3.0-or-later
// What a running pack or unpack tells its caller and asks of it. The engine
// never shows anything itself: each front end decides what a finished file
// looks like, what it does when offered a turn, and when to stop.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "archive/errors.h"

namespace ordnerpack {

class Progress {
 public:
  virtual ~Progress() = default;

  // `done` of `total` files are finished; sent once per file, in order.
  virtual void FileDone(std::int32_t done, std::int32_t total) = 0;
  // Offered after every file and between blocks of a large one, so that a
  // window can repaint and handle clicks.
  virtual void Yield() = 0;
  // Asked after every Yield; true stops the run (CancelledError), which then
  // leaves what a failure leaves.
  virtual bool StopRequested() = 0;

  // The rest is for front ends that show more than a count of files; each
  // does nothing unless overridden.

  // The run is about to go through `files` files (entries for an unpack).
  virtual void Starting(std::int32_t /*files*/) {}
  // Whether BytesDone is to carry a total for a pack: it costs a look at
  // each file's size, taken on a thread beside the pack.
  virtual bool WantsByteTotal() const { return false; }
  // `done` bytes of `total` are through, `total` being kUnknownTotal while
  // nobody knows it (an archive read from a stream; a pack until its sizes
  // are counted, which at its end sends what it packed as the total). Sent
  // after every file and between the blocks of a large one, so it must be
  // cheap.
  virtual void BytesDone(std::int64_t /*done*/, std::int64_t /*total*/) {}
  // The file `name` (the host's name) is done: packed, or under its name in
  // the destination. Sent in order, right before its FileDone.
  virtual void FileNamed(const std::string& /*name*/) {}
  // Something of the entry's name `name` was there before the entry's file
  // could take the name, and was left as it was (ExistingFiles::kKeep). Sent
  // in order, right before its FileDone.
  virtual void FileKept(const std::string& /*name*/) {}

  static constexpr std::int64_t kUnknownTotal = -1;
};

// The share of `done` in `total` in whole percent, halves rounded up; 100
// when there is nothing to do.
inline int ProgressPercent(std::int32_t done, std::int32_t total) {
  if (total <= 0) return 100;
  return static_cast<int>(std::floor(static_cast<double>(done) / total * 100.0 + 0.5));
}

// Gives the caller its turn, then stops the operation (CancelledError with
// `stopped_text`, translated) if the caller asked for that meanwhile.
inline void YieldAndCheckStop(Progress& progress, const char* stopped_text) {
  progress.Yield();
  if (progress.StopRequested()) throw CancelledError(Tr(stopped_text));
}

}  // namespace ordnerpack
