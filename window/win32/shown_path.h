// SPDX-License-Identifier: GPL-3.0-or-later
// Paths between the window's UTF-16 and the engine's UTF-8, and as messages
// show them.
#pragma once

#include <string>

namespace ordnerpack::win32 {

// A path as messages show it (control characters escaped), in UTF-8 for
// the message texts and in UTF-16 for the window.
std::string ShownUtf8(const std::wstring& path);
std::wstring Shown(const std::wstring& path);

}  // namespace ordnerpack::win32
