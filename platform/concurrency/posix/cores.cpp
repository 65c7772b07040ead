// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/concurrency/cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace ordnerpack {

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
  }
  // A mask larger than cpu_set_t (more than 1,024 CPUs): the machine's count.
  return std::max(std::thread::hardware_concurrency(), 1U);
}

void KeepOwnDescriptorTable() {
  // ThreadSanitizer follows descriptors by their numbers, one set for the
  // whole process: the same number in two tables would look like a race to
  // it. Its builds keep the shared table.
#if defined(__linux__) && !defined(__SANITIZE_THREAD__)
  // Where the system refuses, the thread goes on with the shared table.
  (void)::unshare(CLONE_FILES);
#endif
}

}  // namespace ordnerpack
