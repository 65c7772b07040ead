// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/concurrency/signals_blocked.h"

#include <signal.h>

#include <new>

namespace ordnerpack {

// Construction blocks signals on the calling thread and keeps its earlier mask in previous_;
// destruction, which must happen on that same thread, puts that mask back.
SignalsBlocked::SignalsBlocked() {
  static_assert(
      sizeof(sigset_t) <= sizeof previous_ && alignof(sigset_t) <= alignof(SignalsBlocked),
      "the mask before must fit into its storage");
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, new (previous_) sigset_t);
}

SignalsBlocked::~SignalsBlocked() {
  // std::launder reaches the sigset_t that placement new built in the byte array.
  pthread_sigmask(SIG_SETMASK, std::launder(reinterpret_cast<sigset_t*>(previous_)), nullptr);
}

}  // namespace ordnerpack
