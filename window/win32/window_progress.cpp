// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/win32/window_progress.h"

#include "platform/ui/win32/message_loop.h"
#include "window/win32/progress_box.h"

namespace ordnerpack::win32 {

void WindowProgress::ShowPosition(std::int32_t done, std::int32_t total) {
  bar_.ShowPosition(done, 1, total);
}

// Yield calls this at most once per 4 ms; a RequestStop made meanwhile shows at the next
// StopRequested.
void WindowProgress::TakeTurn() { PumpMessages(); }

}  // namespace ordnerpack::win32
