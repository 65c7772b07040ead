// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/write_back.h"

#include <fcntl.h>
#include <unistd.h>

namespace ordnerpack {
namespace {

constexpr std::int64_t kStretch = 8 << 20;

}  // namespace

void EarlyWriteBack::Advance() {
  const std::int64_t written = ::lseek(fd_, 0, SEEK_CUR);
  if (written < started_ + kStretch) return;
  ::sync_file_range(fd_, started_, written - started_, SYNC_FILE_RANGE_WRITE);
  started_ = written;
}

}  // namespace ordnerpack
