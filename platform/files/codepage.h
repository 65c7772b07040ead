// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion between the host's UTF-8 file names and Windows-1252, the 8-bit
// code page in which archives store names.
#pragma once

#include <optional>
#include <string>

namespace ordnerpack {

// Decodes UTF-8 into code points; nullopt for malformed input.
std::optional<std::u32string> DecodeUtf8(const std::string& text);
std::string EncodeUtf8(const std::u32string& text);

// nullopt when the text is not valid UTF-8 or holds a character that
// Windows-1252 cannot represent.
std::optional<std::string> Utf8ToCp1252(const std::string& utf8);

// Every byte has a character: the five bytes Windows-1252 leaves unassigned
// map to the C1 controls of the same value, as Windows does.
std::string Cp1252ToUtf8(const std::string& cp1252);

// A printable form of a host name for messages: invalid UTF-8 bytes as \xNN.
std::string DisplayName(const std::string& host_name);

}  // namespace ordnerpack
