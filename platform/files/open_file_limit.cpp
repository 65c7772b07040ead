// SPDX-License-Identifier: GPL-3.0-or-later
// OrderedFiles::WithinOpenFileLimit on POSIX, where every open file counts
// against RLIMIT_NOFILE.
#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/ordered_files.h"

namespace ordnerpack {
namespace {

// Descriptors kept free beside the files in flight: the one being written,
// the one being committed, and what the caller opens meanwhile (an old file
// looked at, a large file copied, a window's icons).
constexpr std::size_t kSpareDescriptors = 10;

std::size_t OpenDescriptorsBelow(rlim_t limit) {
  std::size_t open = 0;
  for (rlim_t fd = 0; fd < limit; ++fd) {
    if (::fcntl(static_cast<int>(fd), F_GETFD) != -1 || errno != EBADF) ++open;
  }
  return open;
}

}  // namespace

// Each file in flight holds a descriptor. Under a low open-file limit
// (ulimit -n) fewer are in flight, down to one, so that the run still works.
OrderedFiles::Limits OrderedFiles::WithinOpenFileLimit(Limits limits) {
  const std::size_t wanted = std::max<std::size_t>(limits.files, 1);
  limits.files = wanted;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return limits;
  // Far above what is wanted: not worth counting.
  if (limit.rlim_cur >= 8 * (wanted + kSpareDescriptors)) return limits;
  const std::size_t open = OpenDescriptorsBelow(limit.rlim_cur);
  const std::size_t free = limit.rlim_cur > open ? limit.rlim_cur - open : 0;
  limits.files = free <= kSpareDescriptors + 1 ? 1 : std::min(wanted, free - kSpareDescriptors);
  return limits;
}

}  // namespace ordnerpack
