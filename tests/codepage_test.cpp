// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/codepage.h"

#include <gtest/gtest.h>

namespace ordnerpack {
namespace {

TEST(Codepage, EveryByteRoundTripsThroughUtf8) {
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = Cp1252ToUtf8(byte);
    const auto back = Utf8ToCp1252(utf8);
    ASSERT_TRUE(back.has_value()) << "byte " << b;
    EXPECT_EQ(*back, byte) << "byte " << b;
  }
}

TEST(Codepage, MapsTheWindowsCharactersOf0x80To0x9F) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x80, "€"}, {0x84, "„"}, {0x8A, "Š"}, {0x93, "“"}, {0x96, "–"},
      {0x99, "™"}, {0x9F, "Ÿ"}, {0xE4, "ä"}, {0xDF, "ß"}, {0x81, "\xC2\x81"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8)
        << "byte " << int(c.byte);
  }
  EXPECT_EQ(Utf8ToCp1252("Größe € – Bücher.txt"), std::string("Gr\xF6\xDF"
                                                              "e \x80 \x96 B\xFC"
                                                              "cher.txt"));
}

TEST(Codepage, RefusesWhatWindows1252CannotHold) {
  const char* cases[] = {
      "\xCE\xB1.txt",                  // Greek alpha
      "\xE2\x82\xAC\xF0\x9F\x98\x80",  // emoji
      "\xE4.txt",                      // a Latin-1 byte that is not UTF-8
      "\xC3",                          // truncated sequence
      "\xC0\xAF",                      // overlong "/"
      "\xED\xA0\x80",                  // surrogate
  };
  for (const char* c : cases) EXPECT_FALSE(Utf8ToCp1252(c).has_value()) << c;
}

TEST(Codepage, DisplayNameEscapesControlsBackslashAndBytesThatAreNotUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"ä.txt", "ä.txt"},
      {"a\xE4.txt", "a\\344.txt"},  // Latin-1 byte, not UTF-8
      {"a\\b", "a\\\\b"},           // the backslash itself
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

}  // namespace
}  // namespace ordnerpack
