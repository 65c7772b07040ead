// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/win32/window_progress.h"

#include "platform/ui/win32/message_loop.h"
#include "window/win32/progress_box.h"

namespace ordnerpack::win32 {

void WindowProgress::FileDone(std::int32_t done, std::int32_t total) {
  done_ = done;
  total_ = total;
  bar_.ShowPosition(done, 1, total);
}

void WindowProgress::Yield() {
  // The engine offers a turn after every file and between the blocks of a
  // large one. A turn costs more than packing a small file, and the screen
  // shows no more than a new picture every few milliseconds, so the window
  // takes at most one turn per interval.
  const auto now = std::chrono::steady_clock::now();
  if (now - last_pump_ < kPumpInterval) return;
  last_pump_ = now;
  PumpMessages();
}

}  // namespace ordnerpack::win32
