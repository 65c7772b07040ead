// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/ui/win32/windows_api.h"

namespace ordnerpack::win32 {

// Shows the system's folder browser with the prompt sTitle, modal to
// `owner` and starting in `start_folder` when that is given, and returns
// the chosen folder as the shell gives it (no trailing "\" except for a
// drive root), or "" when the user cancels.
std::wstring ChooseFolder(const std::wstring& sTitle, HWND owner,
                          const std::wstring& start_folder = std::wstring());

}  // namespace ordnerpack::win32
