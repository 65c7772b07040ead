// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the write-back of a file while it is still being written. A file
// renamed over an existing one is written back inside the rename on ext4 (so
// that a crash leaves the old file or the new one, never an empty one): for
// a large archive a long wait at the very end, after all the copying. Handing
// each written stretch to the kernel early lets the disk write while the rest
// is copied, and leaves little for the rename. A file that replaces nothing
// is left to the kernel's own write-back, which then costs the run nothing.
#pragma once

#include <cstddef>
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

// Disk room reserved for an archive ahead of its writes, a few MiB at a
// time. Bytes that go into room the file system allocated already cost the
// write markedly less than bytes for which it must set aside and track room
// at each write (ext4 a third less), and the archive ends up in few extents.
// The reservation does not change the file's size; what is left of it past
// the end goes back before the file is put under its name. Where the file
// system refuses (no room, no support) nothing more is reserved, and the
// writes go on as without.
class RoomAhead {
 public:
  explicit RoomAhead(int fd) : fd_(fd) {}
  // `size` bytes are about to be written at the file's end.
  void Before(std::size_t size);
  // Gives back the room reserved past the file's end; 0 or the errno.
  int GiveBackUnused();

 private:
  int fd_;
  std::int64_t reserved_ = 0;  // the file's first bytes up to here have their room
  bool refused_ = false;
  bool tried_ = false;  // room was asked for since the last give-back
};

}  // namespace ordnerpack
