// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/concurrency/cores.h"

#include <windows.h>

#include <algorithm>
#include <bitset>
#include <thread>

namespace ordnerpack {

unsigned UsableCores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::bitset<sizeof process * 8>(process).count());
  }
  // A process spread over several processor groups has no single mask.
  return std::max(std::thread::hardware_concurrency(), 1U);
}

// A process's handles have no per-thread table to give.
void KeepOwnDescriptorTable() {}

}  // namespace ordnerpack
