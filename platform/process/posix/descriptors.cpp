// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process/descriptors.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>

namespace ordnerpack {

std::size_t FreeDescriptors(std::size_t enough) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return enough;
  // Far above what is wanted: not worth a look at every number below it.
  if (limit.rlim_cur >= 8 * enough) return enough;
  std::size_t open = 0;
  for (rlim_t fd = 0; fd < limit.rlim_cur; ++fd) {
    if (::fcntl(static_cast<int>(fd), F_GETFD) != -1 || errno != EBADF) ++open;
  }
  const std::size_t free = limit.rlim_cur > open ? limit.rlim_cur - open : 0;
  return std::min(free, enough);
}

}  // namespace ordnerpack
