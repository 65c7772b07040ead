// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/window_turns.h"

namespace ordnerpack::win32 {

class ProgressBox;

// A running pack or unpack in the Windows window: the bar is the progress
// box, a turn handles the window's pending messages.
class WindowProgress : public WindowTurns {
 public:
  explicit WindowProgress(ProgressBox& bar) : bar_(bar) {}

 protected:
  void ShowPosition(std::int32_t done, std::int32_t total) override;
  void TakeTurn() override;

 private:
  ProgressBox& bar_;
};

}  // namespace ordnerpack::win32
