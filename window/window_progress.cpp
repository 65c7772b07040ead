// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/window_progress.h"

#include "platform/process/stop_signals.h"
#include "platform/ui/user_dialogs.h"
#include "window/progress_box.h"

namespace ordnerpack {

// FileDone stores both counts first, so FilesDone and FilesTotal already match what is painted
// here.
void WindowProgress::ShowPosition(std::int32_t done, std::int32_t total) {
  bar_.ShowPosition(done, 1, total);
}

void WindowProgress::TakeTurn() { PumpEvents(); }

// Asked on each StopRequested until RequestStop was called; any nonzero result stops the run,
// without waiting for a turn.
bool WindowProgress::StopFromOutside() { return StopSignalReceived() != 0; }

}  // namespace ordnerpack
