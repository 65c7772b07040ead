// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ordnerpack {

// Every signal blocked on the calling thread while this lives, and the mask
// before put back after. A thread started meanwhile inherits the full mask,
// so that signals stay with the thread that runs the handlers. Where threads
// inherit no signal mask (Windows) it does nothing.
class SignalsBlocked {
 public:
  SignalsBlocked();
  // Not trivial where there is a mask to put back; an empty one elsewhere.
  ~SignalsBlocked();  // NOLINT(performance-trivially-destructible)
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  // The mask before, in the system's own form (see the system's source).
  alignas(8) unsigned char previous_[128];
};

}  // namespace ordnerpack
