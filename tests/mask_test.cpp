// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/mask.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/text/file_names.h"
#include "tests/support/engine_fixture.h"

namespace ordnerpack {
namespace {

using testing::ErrorOf;

struct MaskCase {
  const char* mask;
  const char* name;
  bool matches;
};

void ExpectMatches(const std::vector<MaskCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches)
        << "mask \"" << c.mask << "\" name \"" << c.name << "\"";
  }
}

TEST(Mask, FollowsTheWindowsRules) {
  ExpectMatches({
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
  });
}

// Windows drops the trailing dots of a mask, so "*.." asks for what "*."
// asks for: the names without a dot.
TEST(Mask, TwoTrailingDotsMatchWhatOneTrailingDotMatches) {
  ExpectMatches({
      {"*..", "README", true},
      {"*..", "a.txt", false},
      {"*..", "a..", false},
      {"read*..", "readme", true},
      {"read*..", "readme.txt", false},
  });
}

TEST(Mask, RefusesAMaskThatNamesAFolder) {
  // The mask as the message shows it: a backslash doubled, as in every name
  // shown, where a name may hold one.
  const std::string backslash = BackslashSeparatesFolders() ? "\\" : "\\\\";
  const std::pair<std::string, std::string> masks[] = {{"../*", "../*"},
                                                       {"sub/*.txt", "sub/*.txt"},
                                                       {"..\\*.*", ".." + backslash + "*.*"},
                                                       {"/etc/*", "/etc/*"}};
  for (const auto& mask : masks) {
    EXPECT_EQ(ErrorOf([&] { CheckMask(mask.first); }),
              "Die Datei-Maske »" + mask.second +
                  "« ist ungültig: Sie darf kein Verzeichnis enthalten (\"/\" oder \"\\\").");
  }
  EXPECT_EQ(ErrorOf([] { CheckMask("*.*"); }), "");
}

}  // namespace
}  // namespace ordnerpack
