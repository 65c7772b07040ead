// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/window_progress.h"

#include "platform/process/stop_signals.h"
#include "platform/ui/user_dialogs.h"
#include "window/progress_box.h"

namespace ordnerpack {

void WindowProgress::FileDone(std::int32_t done, std::int32_t total) {
  done_ = done;
  total_ = total;
  bar_.ShowPosition(done, 1, total);
}

void WindowProgress::Yield() {
  // The engine offers a turn after every file. A turn costs more than packing
  // a small file, and the screen cannot show more than a new picture every
  // few milliseconds, so the window takes at most one turn per interval.
  const auto now = std::chrono::steady_clock::now();
  if (now - last_pump_ < kPumpInterval) return;
  last_pump_ = now;
  PumpEvents();
}

bool WindowProgress::StopRequested() { return stop_requested_ || StopSignalReceived() != 0; }

}  // namespace ordnerpack
