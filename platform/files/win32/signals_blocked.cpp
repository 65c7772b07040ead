// SPDX-License-Identifier: GPL-3.0-or-later
// Windows delivers its stop requests on a thread of their own (see
// stop_signals.cpp): a new thread has no signals to be kept from.
#include "platform/files/signals_blocked.h"

namespace ordnerpack {

void WithSignalsBlocked(const std::function<void()>& start) { start(); }

}  // namespace ordnerpack
