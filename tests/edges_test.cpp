// SPDX-License-Identifier: GPL-3.0-or-later
// What packing and unpacking keep of the files they replace, and which names
// packing refuses so that its own archives always unpack.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "archive/pack.h"
#include "archive/unpack.h"
#include "tests/support/engine_fixture.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::FolderNames;
using testing::ReadFile;
using testing::WriteFile;
using Names = std::vector<std::string>;

using EdgesTest = testing::EngineTest;

// Follows symbolic links, as stat does. On failure it records a test failure and goes on,
// returning the zero-filled struct, because ASSERT_EQ cannot be used in a function that returns a
// value.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// The mask can only be read by setting it, so it is zero between the two calls; a file another
// thread created in that moment would get its mode unmasked.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST_F(EdgesTest, AReplacedFileKeepsItsPermissionsAndOwner) {
  WriteFile(source_ + "/a.txt", "neu");
  // The input of the unpack cases has a name of its own, since the pack cases delete and rewrite
  // archive_.
  WriteFile(archive_ + ".quelle", ArchiveBytes({{"a.txt", "neu"}}));
  struct Case {
    const char* title;
    bool pack;
    mode_t old_mode;  // 0: nothing there before
  };
  const Case cases[] = {
      {"pack over a private archive", true, 0600},
      {"pack over a group-readable archive", true, 0640},
      {"pack of a new archive", true, 0},
      {"unpack over a private file", false, 0600},
      {"unpack over an odd mode", false, 0604},
      {"unpack of a new file", false, 0},
  };
  // Giving a file to another user needs root; without it the old file belongs to the test's own
  // user, and only that is checked.
  const bool root = ::geteuid() == 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string target = c.pack ? archive_ : dest_ + "/a.txt";
    // Removes what the previous case left, so that its mode and owner cannot carry over; a missing
    // file is no error here.
    std::filesystem::remove(target);
    if (c.old_mode != 0) {
      WriteFile(target, "alt");
      ASSERT_EQ(::chmod(target.c_str(), c.old_mode), 0);
      if (root) {
        ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
      }
    }
    if (c.pack) {
      ASSERT_EQ(SaveFilesToArchiv(source_, archive_, "*.*", progress_), 1);
    } else {
      ASSERT_EQ(ExtractFilesFromArchiv(archive_ + ".quelle", dest_, progress_), 1);
    }
    const struct stat st = StatOf(target);
    // With a umask of 022 a new file is expected to have 0666 & ~022 = 0644, while a replaced one
    // keeps its old mode exactly, whatever the umask.
    const mode_t expected = c.old_mode != 0 ? c.old_mode : 0666 & ~CurrentUmask();
    EXPECT_EQ(st.st_mode & 07777, expected);
    if (root && c.old_mode != 0) {
      EXPECT_EQ(st.st_uid, 4321u);
      EXPECT_EQ(st.st_gid, 4322u);
    } else {
      EXPECT_EQ(st.st_uid, ::geteuid());
    }
  }
}

// Both names share one inode, so writing the archive in place would change the second name too. It
// keeps the old bytes only if the new archive becomes a file of its own.
TEST_F(EdgesTest, AHardLinkToTheOldArchiveKeepsTheOldContent) {
  WriteFile(archive_, "altes Archiv");
  ASSERT_EQ(::link(archive_.c_str(), (tmp_ / "zweiter-name.dat").c_str()), 0);
  WriteFile(source_ + "/a.txt", "abc");
  ASSERT_EQ(SaveFilesToArchiv(source_, archive_, "*.*", progress_), 1);
  EXPECT_EQ(ReadFile(archive_), ArchiveBytes({{"a.txt", "abc"}}));
  EXPECT_EQ(ReadFile(tmp_ / "zweiter-name.dat"), "altes Archiv");
}

// Root is not exempted, although a mode of 0444 does not keep root from writing, so the refusal
// cannot rest on a failed open alone.
TEST_F(EdgesTest, UnpackStopsAtAFileWithoutWritePermission) {
  WriteFile(dest_ + "/b.txt", "geschützt");
  ASSERT_EQ(::chmod((dest_ + "/b.txt").c_str(), 0444), 0);
  WriteFile(archive_, ArchiveBytes({{"a.txt", "1"}, {"b.txt", "2"}, {"c.txt", "3"}}));
  try {
    ExtractFilesFromArchiv(archive_, dest_, progress_);
    FAIL() << "unpacked over a read-only file";
  } catch (const Error& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "Die Datei »" + dest_ + "/b.txt« ist schreibgeschützt und kann nicht ersetzt werden.");
  }
  EXPECT_EQ(ReadFile(dest_ + "/b.txt"), "geschützt");
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "1");
  // The entry before the refused one stays unpacked, c.txt after it is never created, and no
  // temporary file is left.
  EXPECT_EQ(FolderNames(dest_), (Names{"a.txt", "b.txt"}));
}

TEST_F(EdgesTest, NamesThatUnpackWouldRefuseFailThePackBeforeTheArchiveIsTouched) {
  // The message doubles each backslash of the name: a\..\..\x.txt appears as a\\..\\..\\x.txt. The
  // %s stands for the source folder, filled in below.
  const std::pair<const char*, const char*> cases[] = {
      {"a\\..\\..\\x.txt",
       "»%s/a\\\\..\\\\..\\\\x.txt« enthält »\\« oder »:« und wäre unter Windows ein Pfad statt "
       "eines Dateinamens."},
      {"C:x",
       "»%s/C:x« enthält »\\« oder »:« und wäre unter Windows ein Pfad statt eines Dateinamens."},
      {"日本.txt", "»%s/日本.txt« lässt sich nicht im Zeichensatz Windows-1252 speichern."},
  };
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(source_);
    tmp_.MakeFolder("quelle");
    WriteFile(source_ + "/gut.txt", "1");
    WriteFile(source_ + "/" + name, "2");
    WriteFile(archive_, "altes Archiv");
    std::string expected = std::string("Der Name der Datei ") + reason;
    expected.replace(expected.find("%s"), 2, source_);
    EXPECT_EQ(PackError(), expected);
    EXPECT_EQ(ReadFile(archive_), "altes Archiv");
    // Nothing but the fixture's own entries may remain, so a temporary file left beside the
    // archive would fail here.
    EXPECT_EQ(FolderNames(tmp_.path()), (Names{"archiv.dat", "quelle", "ziel"}));
  }
}

// Seven names with a colon and five with a letter outside Windows-1252 make 12 offenders. The
// message has a headline, ten names and a closing line for the other 12 - 10 = 2, hence also 12
// lines.
TEST_F(EdgesTest, EveryOffendingNameIsNamedInOneMessage) {
  for (int i = 0; i < 7; ++i) WriteFile(source_ + "/lauf" + std::to_string(i) + ":x", "");
  for (int i = 0; i < 5; ++i) WriteFile(source_ + "/ω" + std::to_string(i), "");
  WriteFile(source_ + "/gut.txt", "");
  const std::string error = PackError();
  std::vector<std::string> lines;
  std::istringstream stream(error);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 12u) << error;
  EXPECT_EQ(lines.front(),
            "12 Dateinamen lassen sich nicht in einem Archiv speichern; das Archiv wurde nicht "
            "geschrieben:");
  EXPECT_EQ(lines.back(), "… und 2 weitere.");
  // Directory order is not fixed, so which ten names appear is unknown; each line is only checked
  // to start with the source path and to give exactly one of the two reasons.
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const bool path = lines[i].find("ein Pfad statt eines Dateinamens") != std::string::npos;
    const bool codepage = lines[i].find("Windows-1252") != std::string::npos;
    EXPECT_EQ(lines[i].rfind("»" + source_ + "/", 0), 0u) << lines[i];
    EXPECT_TRUE(path != codepage) << lines[i];
  }
  EXPECT_FALSE(testing::Exists(archive_));
}

}  // namespace
}  // namespace ordnerpack
