// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/bFolder.h"

#include "platform/ui/user_dialogs.h"

namespace ordnerpack {

// Forwards to whichever dialogs object CurrentDialogs() returns at the time of the call.
QString ChooseFolder(const QString& sTitle, QWidget* owner, const QString& start_folder) {
  return CurrentDialogs().ExistingFolder(owner, sTitle, start_folder);
}

}  // namespace ordnerpack
