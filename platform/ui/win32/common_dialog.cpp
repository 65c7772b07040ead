// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/win32/common_dialog.h"

#include "platform/ui/win32/user_dialogs.h"

namespace ordnerpack::win32 {

// Passes the public settings to CurrentDialogs() as a request and keeps the chosen path in
// FileName, which the next request starts from.
bool CommonDialog::ShowSave() { return Show(true); }
bool CommonDialog::ShowOpen() { return Show(false); }

bool CommonDialog::Show(bool save) {
  FileDialogRequest request;
  request.filter = Filter;
  // Drops one leading dot, so ".dat" and "dat" both give "dat"; an empty extension stays empty.
  request.default_extension =
      !DefaultExt.empty() && DefaultExt[0] == L'.' ? DefaultExt.substr(1) : DefaultExt;
  request.initial_file = FileName;
  request.initial_folder = InitDir;
  auto& dialogs = CurrentDialogs();
  const auto chosen =
      save ? dialogs.SaveFileName(owner_, request) : dialogs.OpenFileName(owner_, request);
  if (!chosen) return !CancelError;
  FileName = *chosen;
  return true;
}

}  // namespace ordnerpack::win32
