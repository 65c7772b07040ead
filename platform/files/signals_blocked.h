// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace ordnerpack {

// Runs `start`, which starts threads, with every signal blocked: the threads
// inherit the mask, so signals stay with the thread that runs the handlers.
// Where the system delivers its stop requests on a thread of their own
// (Windows), there is nothing to block and `start` just runs.
void WithSignalsBlocked(const std::function<void()>& start);

}  // namespace ordnerpack
