// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process/clock.h"

#include <time.h>

namespace ordnerpack {

std::int64_t CoarseNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  // Widened to 64 bits before the multiplication, so seconds cannot overflow: 2 s and 5 ns give
  // 2000000005.
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace ordnerpack
