// SPDX-License-Identifier: GPL-3.0-or-later
// A running pack or unpack as a window shows it, whatever its toolkit: every
// finished file goes to the progress box, the window gets its turns to
// handle clicks and paint, and the run stops once the user asked for it.
// Each window says how it paints the position and how it takes a turn.
#pragma once

#include <chrono>
#include <cstdint>

#include "archive/progress.h"

namespace ordnerpack {

class WindowTurns : public Progress {
 public:
  void FileDone(std::int32_t done, std::int32_t total) override {
    done_ = done;
    total_ = total;
    ShowPosition(done, total);
  }
  void Yield() override {
    // The engine offers a turn after every file and between the blocks of a
    // large one. A turn costs more than packing a small file, and the screen
    // shows no more than a new picture every few milliseconds, so the window
    // takes at most one turn per interval.
    const auto now = std::chrono::steady_clock::now();
    if (now - last_turn_ < kPumpInterval) return;
    last_turn_ = now;
    TakeTurn();
  }
  bool StopRequested() override { return stop_requested_ || StopFromOutside(); }

  // The run stops at its next file or block.
  void RequestStop() { stop_requested_ = true; }
  // What the last report said: files finished, of how many; 0 of 0 before it.
  std::int32_t FilesDone() const { return done_; }
  std::int32_t FilesTotal() const { return total_; }

  // The longest a click or a close request waits for its turn.
  static constexpr std::chrono::milliseconds kPumpInterval{4};

 protected:
  // Paints `done` of `total` files into the progress box.
  virtual void ShowPosition(std::int32_t done, std::int32_t total) = 0;
  // Lets the window handle what is pending, then returns.
  virtual void TakeTurn() = 0;
  // A stop that did not come through the window (a signal), where there is
  // such a thing.
  virtual bool StopFromOutside() { return false; }

 private:
  std::chrono::steady_clock::time_point last_turn_{};
  bool stop_requested_ = false;
  std::int32_t done_ = 0;
  std::int32_t total_ = 0;
};

}  // namespace ordnerpack
