// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/concurrency/signals_blocked.h"

namespace ordnerpack {

// A new thread on Windows has no signal mask to inherit: the C library's
// signals run on the thread that raised them, or on one of the system's own
// for Ctrl-C.
SignalsBlocked::SignalsBlocked() = default;
SignalsBlocked::~SignalsBlocked() = default;

}  // namespace ordnerpack
