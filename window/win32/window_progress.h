// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>

#include "archive/progress.h"

namespace ordnerpack::win32 {

class ProgressBox;

// A running pack or unpack as the window shows it: every finished file is
// painted into the progress box, the window gets its turns to handle its
// messages, and the run stops when the user asked for it.
class WindowProgress : public Progress {
 public:
  explicit WindowProgress(ProgressBox& bar) : bar_(bar) {}

  void FileDone(std::int32_t done, std::int32_t total) override;
  void Yield() override;
  bool StopRequested() override { return stop_requested_; }

  // The run stops at its next file or block.
  void RequestStop() { stop_requested_ = true; }
  // What the last report said: files finished, of how many; 0 of 0 before it.
  std::int32_t FilesDone() const { return done_; }
  std::int32_t FilesTotal() const { return total_; }

  // The longest a click or a close request waits for its turn.
  static constexpr std::chrono::milliseconds kPumpInterval{4};

 private:
  ProgressBox& bar_;
  std::chrono::steady_clock::time_point last_pump_{};
  bool stop_requested_ = false;
  std::int32_t done_ = 0;
  std::int32_t total_ = 0;
};

}  // namespace ordnerpack::win32
