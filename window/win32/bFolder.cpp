// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/win32/bFolder.h"

#include "platform/ui/win32/user_dialogs.h"

namespace ordnerpack::win32 {

// Hands the request to the current dialogs object, whose call takes the owner before the title,
// unlike this one.
std::wstring ChooseFolder(const std::wstring& sTitle, HWND owner,
                          const std::wstring& start_folder) {
  return CurrentDialogs().ExistingFolder(owner, sTitle, start_folder);
}

}  // namespace ordnerpack::win32
