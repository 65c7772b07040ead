// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace ordnerpack {

// Nanoseconds of the coarse monotonic clock: read from memory the kernel
// maps into the process, without a system call, so that looking at it after
// every small file costs nothing worth measuring.
std::int64_t CoarseNow();

}  // namespace ordnerpack
