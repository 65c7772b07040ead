// SPDX-License-Identifier: GPL-3.0-or-later
// Stored names that Windows would take as something else are refused like a
// path, with nothing written for them; names that differ only in case are
// one file.
#include <gtest/gtest.h>

#include "archive/reader.h"
#include "archive/unpack.h"
#include "tests/support/engine_fixture.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::ErrorOf;
using testing::FolderNames;
using testing::ReadFile;
using testing::WriteFile;
using Names = std::vector<std::string>;

class WindowsNamesTest : public testing::EngineTest {
 protected:
  std::string Refused(const std::string& shown) const {
    return "Das Archiv »" + archive_ +
           "« enthält in Eintrag 2 von 2 den unzulässigen Dateinamen »" + shown +
           "«; es wird nichts außerhalb des Zielordners geschrieben.";
  }
};

TEST_F(WindowsNamesTest, NamesWindowsTakesAsSomethingElseAreRefused) {
  // The stored name (Windows-1252) and how a message shows it.
  const std::pair<std::string, std::string> refused[] = {
      {"CON", "CON"},
      {"con", "con"},
      {"CON.txt", "CON.txt"},
      {"Con.tar.gz", "Con.tar.gz"},
      {"CON .txt", "CON .txt"},
      {"PRN", "PRN"},
      {"aux.doc", "aux.doc"},
      {"NUL", "NUL"},
      {"nul.dat", "nul.dat"},
      {"COM1", "COM1"},
      {"com9.log", "com9.log"},
      {"COM0", "COM0"},
      {"LPT1", "LPT1"},
      {"Lpt9.txt", "Lpt9.txt"},
      {"LPT\xB9", "LPT¹"},
      {"COM\xB3.x", "COM³.x"},
      {"CONIN$", "CONIN$"},
      {"conout$.txt", "conout$.txt"},
      {"a.", "a."},
      {"a ", "a "},
      {"a<b", "a<b"},
      {"a>b", "a>b"},
      {"a\"b", "a\"b"},
      {"a|b", "a|b"},
      {"a?b", "a?b"},
      {"a*b", "a*b"},
      {"a\x01"
       "b",
       "a\\001b"},
      {"a\x1F"
       "b",
       "a\\037b"},
      {"a\tb", "a\\tb"},
      {"a:b", "a:b"},
      {"a\\b", "a\\b"},
      {"a/b", "a/b"},
  };
  for (const auto& [stored, shown] : refused) {
    SCOPED_TRACE(shown);
    WriteFile(archive_, ArchiveBytes({{"vorher.txt", "1"}, {stored, "2"}}));
    EXPECT_EQ(UnpackError(), Refused(shown));
    EXPECT_EQ(ErrorOf([&] { ListArchiv(archive_); }), Refused(shown));
    // The entry before stays; nothing is written for the refused one.
    EXPECT_EQ(FolderNames(dest_), Names{"vorher.txt"});
  }
}

TEST_F(WindowsNamesTest, NamesThatOnlyLookLikeDevicesArePlainFiles) {
  const std::vector<std::pair<std::string, std::string>> plain = {
      {"CONSOLE.txt", "1"}, {"COM10", "2"}, {"LPT", "3"},      {"nul_", "4"},
      {".profil", "5"},     {"a.b", "6"},   {"NULL.dat", "7"}, {"con-x.txt", "8"}};
  WriteFile(archive_, ArchiveBytes(plain));
  ASSERT_EQ(UnpackError(), "");
  for (const auto& [name, content] : plain) EXPECT_EQ(ReadFile(dest_ + "/" + name), content);
}

// Also records the names the run reports.
class NamingProgress : public testing::RecordingProgress {
 public:
  void FileNamed(const std::string& name) override { named.push_back(name); }
  void FileKept(const std::string& name) override { kept.push_back(name); }
  Names named, kept;
};

TEST_F(WindowsNamesTest, NamesThatDifferOnlyInCaseAreOneFile) {
  WriteFile(archive_, ArchiveBytes({{"Brief.txt", "erst"}, {"b.txt", "b"}, {"BRIEF.TXT", "dann"}}));
  NamingProgress replacing;
  ASSERT_EQ(ExtractFilesFromArchiv(archive_, dest_, ExtractOptions{}, replacing).written, 3);
  ASSERT_EQ(FolderNames(dest_).size(), 2u);
  EXPECT_EQ(ReadFile(dest_ + "/brief.txt"), "dann");  // the later replaces the earlier

  // Keeping old files: the earlier stays, the later is named as kept.
  const std::string fresh = tmp_.MakeFolder("frisch");
  NamingProgress keeping;
  ExtractOptions keep;
  keep.existing = ExistingFiles::kKeep;
  const ExtractResult result = ExtractFilesFromArchiv(archive_, fresh, keep, keeping);
  EXPECT_EQ(result.written, 2);
  EXPECT_EQ(result.kept, 1);
  EXPECT_EQ(keeping.kept, Names{"BRIEF.TXT"});
  EXPECT_EQ(keeping.named, (Names{"Brief.txt", "b.txt"}));
  EXPECT_EQ(FolderNames(fresh), (Names{"Brief.txt", "b.txt"}));
  EXPECT_EQ(ReadFile(fresh + "/Brief.txt"), "erst");
}

}  // namespace
}  // namespace ordnerpack
