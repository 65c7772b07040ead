// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include "tests/support/windows_1252.h"

namespace ordnerpack {
namespace {

using testing::kWindows1252From0x80To0x9F;
using testing::Windows1252ToUtf8;

TEST(Codepage, EachOfTheBytes0x80To0x9FIsItsCharacterInBothDirections) {
  for (const auto& row : kWindows1252From0x80To0x9F) {
    SCOPED_TRACE(row.name);
    const std::string byte(1, static_cast<char>(row.byte));
    EXPECT_EQ(Cp1252ToUtf8(byte), row.utf8);
    EXPECT_EQ(Utf8ToCp1252(row.utf8), byte);
  }
}

TEST(Codepage, TheOtherBytesAreAsciiAndLatin1InBothDirections) {
  for (int b = 0; b < 256; ++b) {
    if (b >= 0x80 && b <= 0x9F) continue;
    SCOPED_TRACE("byte " + std::to_string(b));
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Cp1252ToUtf8(byte), Windows1252ToUtf8(byte));
    EXPECT_EQ(Utf8ToCp1252(Windows1252ToUtf8(byte)), byte);
  }
}

TEST(Codepage, ANameOfManyCharactersConvertsCharacterByCharacter) {
  const std::string host = "Größe € – Bücher „neu“.txt";
  const std::string stored =
      "Gr\xF6\xDF"
      "e \x80 \x96 B\xFC"
      "cher \x84neu\x93.txt";
  EXPECT_EQ(Utf8ToCp1252(host), stored);
  EXPECT_EQ(Cp1252ToUtf8(stored), host);
}

TEST(Codepage, RefusesWhatWindows1252CannotHold) {
  const char* cases[] = {
      "\xCE\xB1.txt",                  // Greek alpha
      "\xE2\x82\xAC\xF0\x9F\x98\x80",  // emoji
      "\xC4\x80",                      // Ā, Latin Extended-A outside the code page
      "\xC2\x80",                      // U+0080: byte 0x80 is the euro sign
      "\xC2\x9E",                      // U+009E: byte 0x9E is ž
      "\xE4.txt",                      // a Latin-1 byte that is not UTF-8
      "\xC3",                          // truncated sequence
      "\xC0\xAF",                      // overlong "/"
      "\xED\xA0\x80",                  // surrogate
  };
  for (const char* c : cases) EXPECT_FALSE(Utf8ToCp1252(c).has_value()) << c;
}

// One decoder serves the conversion and the display form: both see the same
// sequences as characters, at the edges of each length too.
TEST(Codepage, DecodesWellFormedUtf8AtTheEdgesOfEachLengthAndNothingElse) {
  const std::pair<std::string, std::u32string> well_formed[] = {
      {"\x7F", U"\x7F"},
      {"\xC2\x80", U"\x80"},
      {"\xDF\xBF", U"\x7FF"},
      {"\xE0\xA0\x80", U"\x800"},
      {"\xEF\xBF\xBF", U"\xFFFF"},
      {"\xF0\x90\x80\x80", U"\x10000"},
      {"\xF4\x8F\xBF\xBF", U"\x10FFFF"},
      {"a\xC3\xA4\xE2\x82\xAC", U"a\xE4\x20AC"},
  };
  for (const auto& [text, code_points] : well_formed) {
    EXPECT_EQ(DecodeUtf8(text), code_points) << text;
    EXPECT_EQ(EncodeUtf8(code_points), text) << text;
  }
  const char* malformed[] = {
      "\x80",              // a continuation byte alone
      "\xC0\x80",          // overlong forms
      "\xC1\xBF",          //
      "\xE0\x9F\xBF",      //
      "\xF0\x8F\xBF\xBF",  //
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xF5\x80\x80\x80",  //
      "\xE2\x82",          // cut short
      "\xE2\x28\xA1",      // a sequence broken off
      "\xFE",
      "\xFF",
  };
  for (const char* text : malformed) {
    EXPECT_EQ(DecodeUtf8(text), std::nullopt) << text;
    EXPECT_NE(DisplayName(text), text) << text;  // shown escaped, never as it is
  }
}

TEST(Codepage, DisplayNameEscapesControlsAndBytesThatAreNotUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"ä.txt", "ä.txt"},
      {"a\xE4.txt", "a\\344.txt"},  // Latin-1 byte, not UTF-8
      {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
      {"\a\b\v\f", "\\a\\b\\v\\f"},
      {"x\x1B]0;titel\x07", "x\\033]0;titel\\a"},  // ESC and BEL: a terminal title
      {std::string("a\0b", 3), "a\\000b"},
      {"\x7F", "\\177"},
      {"\xC2\x85", "\\302\\205"},  // U+0085, a C1 control
      {"\xC2\xA0€", "\xC2\xA0€"},  // no-break space and euro stay
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(DisplayName(name), shown) << name;
}

// Where a name may hold a backslash (POSIX); on Windows it separates folders.
TEST(Codepage, DisplayNameEscapesABackslashInAName) { EXPECT_EQ(DisplayName("a\\b"), "a\\\\b"); }

}  // namespace
}  // namespace ordnerpack
