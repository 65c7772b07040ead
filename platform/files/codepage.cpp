// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/codepage.h"

#include <array>
#include <cstdio>

namespace ordnerpack {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the page is Latin-1.
constexpr std::array<char32_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside the table a byte is its own code point: 0xE9 gives U+00E9, while 0x80 gives entry 0,
// U+20AC.
char32_t ByteToCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighTable[byte - 0x80];
  return byte;
}

// The inverse of ByteToCodePoint. U+20AC is found at entry 0 and gives 0x80; U+0080 is in neither
// range nor table and gives none.
std::optional<unsigned char> CodePointToByte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (std::size_t i = 0; i < kHighTable.size(); ++i) {
    if (kHighTable[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

}  // namespace

// Strict: one malformed sequence rejects the whole text. The bytes E2 82 AC start with cp = 2,
// become 0x82 after the second byte and 0x20AC after the third.
std::optional<std::u32string> DecodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
      // A continuation byte without a lead (0x80 to 0xBF) or a byte from 0xF8 up ends here.
      return std::nullopt;
    }
    // i + extra is the index of the sequence's last byte, so the loop below stays inside the text.
    if (extra > 0 && i + extra >= text.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (next & 0x3F);
    }
    // min refuses overlong forms: C0 80 would decode to 0, below 0x80. Surrogates and values past
    // U+10FFFF are refused too.
    if (extra > 0 && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
      return std::nullopt;
    out.push_back(cp);
    i += 1 + extra;
  }
  return out;
}

// Does not check its input: surrogates or values past U+10FFFF would come out as invalid UTF-8.
// U+00E9 becomes C3 A9.
std::string EncodeUtf8(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// None both for malformed UTF-8 and for a single character the page lacks; nothing is replaced or
// dropped.
std::optional<std::string> Utf8ToCp1252(const std::string& utf8) {
  const auto decoded = DecodeUtf8(utf8);
  if (!decoded) return std::nullopt;
  std::string out;
  out.reserve(decoded->size());
  for (char32_t cp : *decoded) {
    const auto byte = CodePointToByte(cp);
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
  }
  return out;
}

// Cannot fail for lack of a mapping, since ByteToCodePoint has a code point for each byte value.
std::string Cp1252ToUtf8(const std::string& cp1252) {
  std::u32string decoded;
  decoded.reserve(cp1252.size());
  for (char c : cp1252) decoded.push_back(ByteToCodePoint(static_cast<unsigned char>(c)));
  return EncodeUtf8(decoded);
}

// Valid UTF-8 passes unchanged. Otherwise every non-ASCII byte is escaped, even those of
// well-formed sequences: C3 A9 FF becomes \xC3\xA9\xFF.
std::string DisplayName(const std::string& host_name) {
  if (DecodeUtf8(host_name)) return host_name;
  std::string out;
  for (char c : host_name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      // Four characters, such as \xFF, and the terminating null.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}

}  // namespace ordnerpack
