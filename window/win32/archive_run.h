// SPDX-License-Identifier: GPL-3.0-or-later
// The window's one pack or unpack at a time: the progress box is shown
// while it runs, a failure becomes its message, a person is asked before a
// run is stopped, and a window closed during a run closes once the run has
// ended.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "archive/progress.h"
#include "platform/ui/win32/windows_api.h"

namespace ordnerpack::win32 {

class ProgressBox;
class WindowProgress;

class ArchiveRun {
 public:
  using Operation = std::function<std::int32_t(Progress&)>;
  // What a stopped run has left, said after the engine's own stop text.
  using StoppedDetail = std::function<std::wstring(const WindowProgress&)>;

  // `window` owns `box` and every message; it is destroyed after a run
  // during which a person confirmed closing it.
  ArchiveRun(HWND window, ProgressBox& box) : window_(window), box_(box) {}

  // Runs `operation` with the progress box shown. Returns the count when it
  // completed; nullopt when it failed (the failure is shown), when it was
  // stopped (the stop text is shown) or when the window closes after it.
  std::optional<std::int32_t> Run(const Operation& operation, const StoppedDetail& stopped_detail);

  // The running pack or unpack, or nullptr between runs.
  WindowProgress* Current() const { return current_; }
  bool Busy() const { return current_ != nullptr; }

  // Whether the window may close now. During a run it may not: a person who
  // confirms the stop makes it close after the run.
  bool MayClose();
  // Asks whether to stop the running operation; true when it is to stop.
  bool ConfirmStop();

  // The texts after "Das Packen/Entpacken wurde abgebrochen.".
  static std::wstring PackStoppedDetail(const std::wstring& sArchiv);
  static std::wstring UnpackStoppedDetail(const WindowProgress& run, const std::wstring& sDestDir);

 private:
  HWND window_;
  ProgressBox& box_;
  WindowProgress* current_ = nullptr;
  bool asking_to_stop_ = false;
  bool close_after_run_ = false;
};

}  // namespace ordnerpack::win32
