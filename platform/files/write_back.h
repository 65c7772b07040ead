// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the write-back of a file while it is still being written. A file
// renamed over an existing one is written back inside the rename on ext4 (so
// that a crash leaves the old file or the new one, never an empty one): for
// a large archive a long wait at the very end, after all the copying. Handing
// each written stretch to the kernel early lets the disk write while the rest
// is copied, and leaves little for the rename. A file that replaces nothing
// is left to the kernel's own write-back, which then costs the run nothing.
#pragma once

#include <cstdint>

namespace ordnerpack {

class EarlyWriteBack {
 public:
  // `fd` is being written and will be renamed over a file.
  explicit EarlyWriteBack(int fd) : fd_(fd) {}
  // Starts the write-back of what was written since the last start, once
  // that is a few MiB. Does not wait for the disk; a refusal is ignored, as
  // the rename still writes everything back.
  void Advance();

 private:
  int fd_;
  std::int64_t started_ = 0;
};

}  // namespace ordnerpack
