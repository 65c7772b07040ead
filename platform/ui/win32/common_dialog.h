// SPDX-License-Identifier: GPL-3.0-or-later
// The save and open dialogs as one component that keeps its settings and
// its last file name from one use to the next.
#pragma once

#include <string>

#include "platform/ui/win32/windows_api.h"

namespace ordnerpack::win32 {

class CommonDialog {
 public:
  explicit CommonDialog(HWND owner = nullptr) : owner_(owner) {}
  void SetOwner(HWND owner) { owner_ = owner; }

  // With CancelError set, ShowSave/ShowOpen report the user's Cancel by
  // returning false; without it a Cancel counts as done and leaves FileName.
  bool CancelError = false;
  // "description|mask", for example "Archiv (*.dat)|*.dat".
  std::wstring Filter;
  // ".dat" or "dat": added to a name typed without an extension.
  std::wstring DefaultExt;
  std::wstring FileName;
  // Where the dialog starts while FileName is empty.
  std::wstring InitDir;

  // True when the user chose a file (now in FileName).
  [[nodiscard]] bool ShowSave();
  [[nodiscard]] bool ShowOpen();

 private:
  bool Show(bool save);
  HWND owner_;
};

}  // namespace ordnerpack::win32
