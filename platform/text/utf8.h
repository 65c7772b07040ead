// SPDX-License-Identifier: GPL-3.0-or-later
// One UTF-8 sequence at a time, for the converters between the host's names,
// the archive's code page and Windows' UTF-16.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ordnerpack {

// The length of the well-formed sequence at `at` and its code point in
// `cp`, or 0 for a byte that starts none (a stray continuation byte, an
// overlong form, a value beyond Unicode, a sequence cut short). A surrogate
// (ED A0 80 to ED BF BF) is taken as what it encodes: whether it is a
// character is the caller's to say.
std::size_t NextUtf8Sequence(std::string_view text, std::size_t at, char32_t& cp);

inline bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// Appends `cp` in UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace ordnerpack
