// SPDX-License-Identifier: GPL-3.0-or-later
// The percentage a progress display shows, without Qt, so that every front
// end rounds the same way.
#pragma once

#include <cmath>

namespace ordnerpack {

// `value` of `max` in whole percent, halves rounded up (1 of 8 is 13); 100
// when max is not above 0. The caller clamps value into its range first.
inline int ProgressPercent(int value, int max) {
  if (max <= 0) return 100;
  return static_cast<int>(std::floor(static_cast<double>(value) / max * 100.0 + 0.5));
}

}  // namespace ordnerpack
