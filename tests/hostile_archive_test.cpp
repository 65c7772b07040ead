// SPDX-License-Identifier: GPL-3.0-or-later
// Archives from anywhere: whatever the bytes say, nothing outside the
// destination changes, no temporary file stays, and a damaged archive is an
// error with a message, never a success.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "archive/reader.h"
#include "archive/unpack.h"
#include "platform/files/error.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::Entry;
using testing::FolderNames;
using testing::Int16;
using testing::Int32;
using testing::ReadFile;
using testing::RecordingProgress;
using testing::TempFolder;
using testing::TreeNames;
using testing::WriteFile;

using Names = std::vector<std::string>;

struct HostileCase {
  const char* title;
  std::string bytes;
  const char* error_text;  // nullptr: the archive unpacks
  Names files_after;       // the destination afterwards
};

std::vector<HostileCase> HostileCases() {
  const std::string one_byte = Int32(1) + "x";
  return {
      {"empty name", Int32(1) + Int16(0) + one_byte, "unzulässigen Dateinamen", {}},
      {"dot", Int32(1) + Entry(".", "x"), "unzulässigen Dateinamen ».«", {}},
      {"dot dot", Int32(1) + Entry("..", "x"), "unzulässigen Dateinamen »..«", {}},
      {"parent path", Int32(1) + Entry("../draussen.txt", "x"), "»../draussen.txt«", {}},
      {"absolute path", Int32(1) + Entry("/tmp/x", "x"), "unzulässigen Dateinamen", {}},
      {"sub folder", Int32(1) + Entry("a/b", "x"), "unzulässigen Dateinamen", {}},
      {"backslash", Int32(1) + Entry("..\\x", "x"), "unzulässigen Dateinamen", {}},
      {"drive colon", Int32(1) + Entry("C:x", "x"), "unzulässigen Dateinamen", {}},
      {"NUL byte", Int32(1) + Entry(std::string("a\0.txt", 6), "x"), "»a\\000.txt«", {}},
      {"unsafe after safe",
       Int32(2) + Entry("gut.txt", "1") + Entry("../x", "2"),
       "Eintrag 2 von 2",
       {"gut.txt"}},
      {"negative count", Int32(-3), "Anzahl der Einträge ist negativ (-3)", {}},
      {"huge count", Int32(0x7FFFFFFF) + Entry("a", "b"), "2147483647 Einträge", {}},
      {"missing count", "\x01\x00", "Anzahl der Einträge fehlt", {}},
      {"negative name length", Int32(1) + Int16(-1) + "abcdef", "negative Namenslänge (-1)", {}},
      {"huge name length", Int32(1) + Int16(32767) + "abcdef", "32767 Bytes angegeben", {}},
      {"negative content length",
       Int32(1) + Int16(1) + "a" + Int32(-5) + "x",
       "negative Inhaltslänge (-5)",
       {}},
      {"two gigabyte claim",
       Int32(1) + Int16(1) + "a" + Int32(0x7FFFFFFF) + "abcdefghij",
       "2147483647 Bytes angegeben, 10 vorhanden",
       {}},
      {"count larger than entries",
       Int32(2) + Entry("a.txt", "1") + "\x00",
       "Eintrag 2 von 2",
       {"a.txt"}},
      {"hidden name is a plain name", Int32(1) + Entry(".profil", "x"), nullptr, {".profil"}},
      {"duplicate names: the last wins",
       Int32(2) + Entry("a", "1") + Entry("a", "2"),
       nullptr,
       {"a"}},
      {"empty archive with trailing bytes", Int32(0) + "zzz", nullptr, {}},
  };
}

class HostileArchiveTest : public ::testing::Test {
 protected:
  TempFolder tmp_;  // first: the members below live in it
  std::string dest_ = tmp_.MakeFolder("ziel");
  std::string archive_ = tmp_ / "archiv.dat";
  RecordingProgress progress_;

  // Unpacks and returns the error text, or "" on success.
  std::string UnpackReportingError() {
    try {
      ExtractFilesFromArchiv(archive_, dest_, progress_);
      return "";
    } catch (const Error& e) {
      return e.what();
    }
  }
  Names OutsideTree() const {
    Names names;
    for (const auto& n : TreeNames(tmp_.path())) {
      if (n.rfind("ziel/", 0) != 0) names.push_back(n);
    }
    return names;
  }
};

TEST_F(HostileArchiveTest, EachCaseEndsAsExpectedAndTouchesNothingOutside) {
  for (const auto& c : HostileCases()) {
    SCOPED_TRACE(c.title);
    std::filesystem::remove_all(dest_);
    tmp_.MakeFolder("ziel");
    WriteFile(archive_, c.bytes);
    const Names outside_before = OutsideTree();
    const std::string error = UnpackReportingError();
    if (c.error_text == nullptr) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.error_text), std::string::npos) << error;
      EXPECT_NE(error.find("archiv.dat"), std::string::npos) << error;
      // list reads the same way and fails the same way.
      EXPECT_THROW(ListArchiv(archive_), Error);
    }
    EXPECT_EQ(FolderNames(dest_), c.files_after);
    EXPECT_EQ(OutsideTree(), outside_before);
  }
}

TEST_F(HostileArchiveTest, EveryTruncationFailsCleanly) {
  const std::string full =
      ArchiveBytes({{"eins.txt", "erster Inhalt"}, {"zwei", ""}, {"drei", "3"}});
  for (std::size_t length = 0; length < full.size(); ++length) {
    SCOPED_TRACE("truncated to " + std::to_string(length) + " bytes");
    std::filesystem::remove_all(dest_);
    tmp_.MakeFolder("ziel");
    WriteFile(archive_, full.substr(0, length));
    const std::string error = UnpackReportingError();
    EXPECT_NE(error.find("ist beschädigt"), std::string::npos) << error;
    // Complete entries before the cut stay; nothing else, no temporary file.
    for (const auto& name : FolderNames(dest_)) {
      EXPECT_TRUE(name == "eins.txt" || name == "zwei") << name;
    }
    EXPECT_THROW(ListArchiv(archive_), Error);
  }
  WriteFile(archive_, full);
  EXPECT_EQ(UnpackReportingError(), "");
  EXPECT_EQ(FolderNames(dest_), (Names{"drei", "eins.txt", "zwei"}));
}

TEST_F(HostileArchiveTest, ALinkInTheDestinationCannotRedirectAWrite) {
  const std::string outside_file = tmp_ / "geheim.txt";
  const std::string outside_folder = tmp_.MakeFolder("anderswo");
  WriteFile(outside_file, "unverändert");
  ASSERT_EQ(::symlink(outside_file.c_str(), (dest_ + "/a.txt").c_str()), 0);
  ASSERT_EQ(::symlink(outside_folder.c_str(), (dest_ + "/b").c_str()), 0);
  WriteFile(archive_, ArchiveBytes({{"a.txt", "neu"}, {"b", "auch neu"}}));
  EXPECT_EQ(UnpackReportingError(), "");
  EXPECT_EQ(ReadFile(outside_file), "unverändert");
  EXPECT_TRUE(FolderNames(outside_folder).empty());
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "neu");
  EXPECT_EQ(ReadFile(dest_ + "/b"), "auch neu");
}

TEST_F(HostileArchiveTest, AnEntryNamedLikeAnExistingFolderFails) {
  tmp_.MakeFolder("ziel/ordner");
  WriteFile(dest_ + "/ordner/drin.txt", "bleibt");
  WriteFile(archive_, ArchiveBytes({{"ordner", "x"}}));
  const std::string error = UnpackReportingError();
  EXPECT_NE(error.find("»" + dest_ + "/ordner«"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(dest_ + "/ordner/drin.txt"), "bleibt");
  EXPECT_EQ(FolderNames(dest_), (Names{"ordner"}));
}

}  // namespace
}  // namespace ordnerpack
