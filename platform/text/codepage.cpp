// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/codepage.h"

#include <array>

#include "platform/text/file_names.h"
#include "platform/text/utf8.h"

namespace ordnerpack {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the page is Latin-1.
constexpr std::array<char32_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Total over all 256 values: bytes outside the table keep their number, since Latin-1 agrees with
// Unicode there. 0x80 gives U+20AC, 0xE4 stays U+00E4.
char32_t ByteToCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighTable[byte - 0x80];
  return byte;
}

// Inverts ByteToCodePoint. U+0080 to U+009F must go through the table rather than the shortcut:
// U+0081 finds itself at index 1, while U+0080 has no entry and fails. U+0153 sits at index 28 and
// gives 0x9C.
std::optional<unsigned char> CodePointToByte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (std::size_t i = 0; i < kHighTable.size(); ++i) {
    if (kHighTable[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

// The length of the well-formed UTF-8 sequence at `i` and its code point, or
// 0 for a byte that starts none; a surrogate is no character here.
std::size_t NextCodePoint(const std::string& text, std::size_t i, char32_t& cp) {
  const std::size_t length = NextUtf8Sequence(text, i, cp);
  // A length of 0 also covers a surrogate that was decoded, so callers must test the length before
  // they use `cp`.
  return length != 0 && !IsSurrogate(cp) ? length : 0;
}

}  // namespace

std::optional<std::u32string> DecodeUtf8(const std::string& text) {
  std::u32string out;
  // A code point takes at least one byte, so this capacity is enough for the whole loop.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t length = NextCodePoint(text, i, cp);
    // One bad byte rejects the whole text; going on with length 0 would also never advance `i`.
    if (length == 0) return std::nullopt;
    out.push_back(cp);
    i += length;
  }
  return out;
}

std::string EncodeUtf8(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) AppendUtf8(out, cp);
  return out;
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    // Without the cast, a signed char would make bytes from 0x80 up negative and let them pass as
    // ASCII.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::optional<std::string> Utf8ToCp1252(const std::string& utf8) {
  if (IsAscii(utf8)) return utf8;
  const auto decoded = DecodeUtf8(utf8);
  if (!decoded) return std::nullopt;
  std::string out;
  out.reserve(decoded->size());
  for (char32_t cp : *decoded) {
    const auto byte = CodePointToByte(cp);
    // No substitute character is put in: a single unmappable one fails the whole conversion.
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
  }
  return out;
}

std::string Cp1252ToUtf8(const std::string& cp1252) {
  if (IsAscii(cp1252)) return cp1252;
  std::u32string decoded;
  decoded.reserve(cp1252.size());
  for (char c : cp1252) decoded.push_back(ByteToCodePoint(static_cast<unsigned char>(c)));
  return EncodeUtf8(decoded);
}

namespace {

// Always three digits, so that a digit following in the name cannot be read as part of the escape:
// 0x9B becomes \233.
void AppendOctal(std::string& out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

void AppendEscapedControl(std::string& out, char32_t cp) {
  static constexpr char kLetters[] = "abtnvfr";  // 0x07 to 0x0D
  if (cp >= 0x07 && cp <= 0x0D) {
    out += '\\';
    out += kLetters[cp - 0x07];
    return;
  }
  // Escapes the UTF-8 bytes, not the code point: U+001B gives \033, but U+009B gives \302\233.
  for (const char byte : EncodeUtf8(std::u32string(1, cp))) {
    AppendOctal(out, static_cast<unsigned char>(byte));
  }
}

// A cheap test that may say yes too often: any non-ASCII byte counts, though DisplayName then
// copies a well-formed "ä" unchanged.
bool NeedsEscaping(const std::string& text, bool escape_backslash) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || (c == '\\' && escape_backslash)) return true;
  }
  return false;
}

}  // namespace

std::string DisplayName(const std::string& host_name) {
  // Where it separates folders, a backslash is never part of a name.
  const bool escape_backslash = !BackslashSeparatesFolders();
  if (!NeedsEscaping(host_name, escape_backslash)) return host_name;
  std::string out;
  out.reserve(host_name.size());
  for (std::size_t i = 0; i < host_name.size();) {
    char32_t cp = 0;
    const std::size_t length = NextCodePoint(host_name, i, cp);
    if (length == 0) {
      // Only one byte is consumed, so decoding resumes at the very next one and a valid character
      // after a stray 0xFF (\377) stays readable.
      AppendOctal(out, static_cast<unsigned char>(host_name[i]));
      ++i;
      continue;
    }
    // Doubling keeps a name that holds a backslash and an "n" distinct from one that holds a line
    // feed.
    if (cp == '\\' && escape_backslash) {
      out += "\\\\";
    } else if (IsControl(cp)) {
      AppendEscapedControl(out, cp);
    } else {
      out.append(host_name, i, length);
    }
    i += length;
  }
  return out;
}

}  // namespace ordnerpack
