// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/window_turns.h"

namespace ordnerpack {

class ProgressBox;

// A running pack or unpack in the Qt window: the bar is the progress box,
// a turn is a pass of Qt's event loop, and a stop signal stops the run too.
class WindowProgress : public WindowTurns {
 public:
  explicit WindowProgress(ProgressBox& bar) : bar_(bar) {}

 protected:
  void ShowPosition(std::int32_t done, std::int32_t total) override;
  void TakeTurn() override;
  bool StopFromOutside() override;

 private:
  ProgressBox& bar_;
};

}  // namespace ordnerpack
