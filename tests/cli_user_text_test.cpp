// SPDX-License-Identifier: GPL-3.0-or-later
// The user's own words in messages: a mask or an option as given reaches the
// terminal escaped, as names do, in every language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack::testing {
namespace {

using Names = std::vector<std::string>;
using CliUserTextTest = CliFixture;

// Text that begins with a hostile byte, how every message shows it, and
// how it shows its first byte alone.
struct Hostile {
  const char* title;
  const char *raw, *shown, *first_shown;
};

const Hostile kHostile[] = {
    {"escape", "\x1B]0;x\x07", "\\033]0;x\\a", "\\033"},
    {"newline", "\nb", "\\nb", "\\n"},
    {"tab", "\tb", "\\tb", "\\t"},
    {"delete", "\x7F", "\\177", "\\177"},
    {"invalid UTF-8", "\xFF\xC3", "\\377\\303", "\\377"},
    {"C1 control", "\xC2\x85", "\\302\\205", "\\302"},
    {"backslash", "\\b", "\\\\b", "\\\\"},
};

struct Language {
  const char* locale;
  // The message around the shown text.
  const char *mask_before, *mask_after, *option_before, *option_after;
};

const Language kLanguages[] = {
    {"C.UTF-8", "ordnerpack-cli: Die Datei-Maske »",
     "« ist ungültig: Sie darf kein Verzeichnis enthalten (\"/\" oder \"\\\").\n",
     "ordnerpack-cli: Unbekannte Option »", "«.\n"},
    {"en_US.UTF-8", "ordnerpack-cli: The file mask “",
     "” is invalid: it must not contain a path separator (“/” or “\\”).\n",
     "ordnerpack-cli: Unknown option “", "”.\n"},
};

// The first line of stderr with its line end: a raw newline would end it early.
std::string FirstLine(const std::string& err) { return err.substr(0, err.find('\n') + 1); }

TEST_F(CliUserTextTest, AnInvalidMaskIsShownEscaped) {
  WriteFile(archive_, ArchiveBytes({{"a", "1"}}));
  for (const auto& language : kLanguages) {
    SCOPED_TRACE(language.locale);
    ChildOptions options;
    options.locale = language.locale;
    for (const auto& hostile : kHostile) {
      SCOPED_TRACE(hostile.title);
      const std::string mask = std::string("x/") + hostile.raw;
      const std::string expected =
          std::string(language.mask_before) + "x/" + hostile.shown + language.mask_after;
      for (const Names& args :
           {Names{"pack", "-m", mask, source_, tmp_ / "neu.dat"},
            Names{"unpack", archive_, dest_, mask}, Names{"list", archive_, mask}}) {
        SCOPED_TRACE(args[0]);
        const CliRun run = Cli(args, options);
        EXPECT_EQ(run.err, expected);
        EXPECT_EQ(run.end.exit_code, 1);
      }
    }
  }
  EXPECT_EQ(FolderNames(dest_), Names{});
  EXPECT_FALSE(Exists(tmp_ / "neu.dat"));
}

TEST_F(CliUserTextTest, AnUnknownOptionIsShownEscaped) {
  for (const auto& language : kLanguages) {
    SCOPED_TRACE(language.locale);
    ChildOptions options;
    options.locale = language.locale;
    for (const auto& hostile : kHostile) {
      SCOPED_TRACE(hostile.title);
      // A long option whole; a short one as its first unknown byte.
      const struct {
        std::string given, shown;
      } forms[] = {
          {std::string("--") + hostile.raw, std::string("--") + hostile.shown},
          {std::string("-") + hostile.raw[0], std::string("-") + hostile.first_shown},
      };
      for (const auto& form : forms) {
        SCOPED_TRACE(form.shown);
        const CliRun run = Cli({"list", form.given, archive_}, options);
        EXPECT_EQ(FirstLine(run.err),
                  std::string(language.option_before) + form.shown + language.option_after);
        EXPECT_EQ(run.end.exit_code, 2);
      }
    }
  }
}

}  // namespace
}  // namespace ordnerpack::testing
