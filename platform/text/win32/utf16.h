// SPDX-License-Identifier: GPL-3.0-or-later
// Text as Windows takes it: UTF-16, made from the UTF-8 that the rest of the
// program speaks.
#pragma once

#include <string>
#include <string_view>

namespace ordnerpack::win32 {

// UTF-8 to UTF-16 and back, by the program's own rules, never the system's
// code pages. A Windows name may hold a lone surrogate; it travels in its
// three-byte form (as in WTF-8), so that every name comes back as it was.
// Bytes that are no UTF-8 become U+FFFD.
std::wstring ToWide(std::string_view utf8);
std::string ToUtf8(std::wstring_view wide);

}  // namespace ordnerpack::win32
