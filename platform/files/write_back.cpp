// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/write_back.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ordnerpack {
namespace {

constexpr std::int64_t kStretch = 8 << 20;
// Room is reserved this far ahead at a time: a few calls for a large
// archive, and little to give back at the end.
constexpr std::int64_t kRoomStep = 16 << 20;

}  // namespace

void EarlyWriteBack::Advance() {
  const std::int64_t written = ::lseek(fd_, 0, SEEK_CUR);
  if (written < started_ + kStretch) return;
  ::sync_file_range(fd_, started_, written - started_, SYNC_FILE_RANGE_WRITE);
  started_ = written;
}

void RoomAhead::Before(std::size_t size) {
  if (refused_) return;
  const std::int64_t end = ::lseek(fd_, 0, SEEK_CUR);
  if (end < 0) {
    refused_ = true;
    return;
  }
  const std::int64_t needed = end + static_cast<std::int64_t>(size);
  if (needed <= reserved_) return;
  const std::int64_t from = std::max(reserved_, end);
  const std::int64_t length = std::max(kRoomStep, needed - from);
  // The raw call: posix_fallocate would write zeros where the file system
  // cannot reserve, which is slower than no reservation at all. A refused
  // call may have reserved a part (ext4 on a full disk): given back too.
  tried_ = true;
  if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, from, length) != 0) {
    refused_ = true;
    return;
  }
  reserved_ = from + length;
}

int RoomAhead::GiveBackUnused() {
  if (!tried_) return 0;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return errno;
  if (!refused_ && st.st_size >= reserved_) return 0;
  // Truncating to its own size frees what was reserved past the end.
  if (::ftruncate(fd_, st.st_size) != 0) return errno;
  reserved_ = 0;
  tried_ = false;
  return 0;
}

}  // namespace ordnerpack
