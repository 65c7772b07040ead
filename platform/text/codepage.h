// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion between the host's UTF-8 file names and Windows-1252, the 8-bit
// code page in which archives store names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ordnerpack {

// Decodes UTF-8 into code points; nullopt for malformed input.
std::optional<std::u32string> DecodeUtf8(const std::string& text);
std::string EncodeUtf8(const std::u32string& text);

// Whether `text` is plain ASCII, as most names are: the same bytes in UTF-8
// and in Windows-1252.
bool IsAscii(std::string_view text);

// nullopt when the text is not valid UTF-8 or holds a character that
// Windows-1252 cannot represent.
std::optional<std::string> Utf8ToCp1252(const std::string& utf8);

// Every byte has a character: the five bytes Windows-1252 leaves unassigned
// map to the C1 controls of the same value, as Windows does.
std::string Cp1252ToUtf8(const std::string& cp1252);

// A name as it may safely reach a terminal or a message: the backslash as
// "\\" where it may be part of a name (not where it separates folders, as
// on Windows), the controls BEL to CR as "\a \b \t \n \v \f \r", every other
// control character (below 0x20, 0x7F and the C1 range 0x80-0x9F) and every
// byte that is not well-formed UTF-8 as "\ooo", three octal digits per byte
// of its UTF-8 form. Everything else stays as it is.
std::string DisplayName(const std::string& host_name);

}  // namespace ordnerpack
