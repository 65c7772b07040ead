// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process/clock.h"

#include <windows.h>

namespace ordnerpack {

std::int64_t CoarseNow() {
  // Milliseconds since the start of the system, from memory the system
  // keeps up to date.
  return static_cast<std::int64_t>(::GetTickCount64()) * 1000000;
}

}  // namespace ordnerpack
