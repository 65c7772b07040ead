// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <signal.h>

namespace ordnerpack {

// Runs `start`, which starts threads, with every signal blocked: the threads
// inherit the mask, so signals stay with the thread that runs the handlers.
template <typename Start>
void WithSignalsBlocked(const Start& start) {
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
