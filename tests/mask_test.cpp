// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/mask.h"

#include <gtest/gtest.h>

#include "platform/files/error.h"

namespace ordnerpack {
namespace {

struct MaskCase {
  const char* mask;
  const char* name;
  bool matches;
};

TEST(Mask, FollowsTheWindowsRules) {
  const MaskCase cases[] = {
      {"*.*", "a.txt", true},
      {"*.*", "README", true},  // ".*" also matches names without a dot
      {"*.*", "archive.tar.gz", true},
      {"*", "README", true},
      {"", "anything.bin", true},  // empty mask matches every name
      {"*.txt", "a.txt", true},
      {"*.txt", "A.TXT", true},  // case-insensitive
      {"*.TXT", "notes.txt", true},
      {"*.txt", "a.txt.bak", false},
      {"*.txt", "atxt", false},
      {"ab.*", "ab", true},
      {"ab.*", "ab.c", true},
      {"ab.*", "abc", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},  // ? is exactly one character
      {"a?c", "abbc", false},
      {"?", "ä", true},        // one character, not one byte
      {"*.", "README", true},  // trailing dot: names without a dot only
      {"*.", "a.txt", false},
      {"read*.", "readme", true},
      {"ÄRGER*", "ärger.doc", true},  // case folding beyond ASCII
      {"*ß*", "straße.txt", true},
      {"ŠKODA.*", "škoda.pdf", true},
      {"*x*y*", "axbyc", true},
      {"*x*y*", "aybxc", false},
      {"**a", "bba", true},
      {"a*", "a", true},
      {"*b", "ab.", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches)
        << "mask \"" << c.mask << "\" name \"" << c.name << "\"";
  }
}

TEST(Mask, RefusesAMaskThatNamesAFolder) {
  for (const char* mask : {"../*", "sub/*.txt", "..\\*.*", "/etc/*"}) {
    try {
      CheckMask(mask);
      ADD_FAILURE() << mask;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("Datei-Maske"), std::string::npos);
    }
  }
  EXPECT_NO_THROW(CheckMask("*.*"));
}

}  // namespace
}  // namespace ordnerpack
