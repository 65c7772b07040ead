// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/win32/shown_path.h"

#include "platform/text/codepage.h"
#include "platform/text/win32/utf16.h"

namespace ordnerpack::win32 {

// Converts before escaping, because DisplayName works on the UTF-8 form.
std::string ShownUtf8(const std::wstring& path) { return DisplayName(ToUtf8(path)); }

// Goes through ShownUtf8 and back, so both forms carry the same escapes.
std::wstring Shown(const std::wstring& path) { return ToWide(ShownUtf8(path)); }

}  // namespace ordnerpack::win32
