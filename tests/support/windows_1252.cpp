// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/windows_1252.h"

namespace ordnerpack::testing {

// Turns Windows-1252 bytes into UTF-8, one byte at a time, with this table for the range that has
// no simple rule. The converter finds a row by position, as byte - 0x80, and does not look at the
// row's own byte, so the rows must stay complete and in ascending order.
const std::array<ChartRow, 32> kWindows1252From0x80To0x9F = {{
    {0x80, "€", "EURO SIGN"},
    {0x81, "\xC2\x81", "<control> U+0081"},
    {0x82, "‚", "SINGLE LOW-9 QUOTATION MARK"},
    {0x83, "ƒ", "LATIN SMALL LETTER F WITH HOOK"},
    {0x84, "„", "DOUBLE LOW-9 QUOTATION MARK"},
    {0x85, "…", "HORIZONTAL ELLIPSIS"},
    {0x86, "†", "DAGGER"},
    {0x87, "‡", "DOUBLE DAGGER"},
    {0x88, "ˆ", "MODIFIER LETTER CIRCUMFLEX ACCENT"},
    {0x89, "‰", "PER MILLE SIGN"},
    {0x8A, "Š", "LATIN CAPITAL LETTER S WITH CARON"},
    {0x8B, "‹", "SINGLE LEFT-POINTING ANGLE QUOTATION MARK"},
    {0x8C, "Œ", "LATIN CAPITAL LIGATURE OE"},
    {0x8D, "\xC2\x8D", "<control> U+008D"},
    {0x8E, "Ž", "LATIN CAPITAL LETTER Z WITH CARON"},
    {0x8F, "\xC2\x8F", "<control> U+008F"},
    {0x90, "\xC2\x90", "<control> U+0090"},
    {0x91, "‘", "LEFT SINGLE QUOTATION MARK"},
    {0x92, "’", "RIGHT SINGLE QUOTATION MARK"},
    {0x93, "“", "LEFT DOUBLE QUOTATION MARK"},
    {0x94, "”", "RIGHT DOUBLE QUOTATION MARK"},
    {0x95, "•", "BULLET"},
    {0x96, "–", "EN DASH"},
    {0x97, "—", "EM DASH"},
    {0x98, "˜", "SMALL TILDE"},
    {0x99, "™", "TRADE MARK SIGN"},
    {0x9A, "š", "LATIN SMALL LETTER S WITH CARON"},
    {0x9B, "›", "SINGLE RIGHT-POINTING ANGLE QUOTATION MARK"},
    {0x9C, "œ", "LATIN SMALL LIGATURE OE"},
    {0x9D, "\xC2\x9D", "<control> U+009D"},
    {0x9E, "ž", "LATIN SMALL LETTER Z WITH CARON"},
    {0x9F, "Ÿ", "LATIN CAPITAL LETTER Y WITH DIAERESIS"},
}};

std::string Windows1252ToUtf8(const std::string& bytes) {
  std::string utf8;
  for (const char c : bytes) {
    // Plain char may be signed, and then 0x80 and above would be negative and pass for ASCII in
    // the comparison below.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else if (byte < 0xA0) {
      utf8 += kWindows1252From0x80To0x9F[byte - 0x80].utf8;
    } else {
      // U+00A0-U+00FF take two bytes: 110000xx 10xxxxxx.
      utf8 += static_cast<char>(byte < 0xC0 ? 0xC2 : 0xC3);
      // The low six bits go into the second byte: 0xE4 has the lead byte 0xC3 and gives 0x80 |
      // 0x24 = 0xA4, so C3 A4, which is "ä".
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

}  // namespace ordnerpack::testing
