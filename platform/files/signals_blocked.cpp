// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/signals_blocked.h"

#include <signal.h>

namespace ordnerpack {

// Fills the calling thread's signal mask while `start` runs and puts the earlier mask back on both
// ways out, return and exception.
void WithSignalsBlocked(const std::function<void()>& start) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    start();
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace ordnerpack
