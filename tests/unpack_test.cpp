// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/unpack.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "archive/pack.h"
#include "archive/reader.h"
#include "platform/files/error.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::Exists;
using testing::FolderNames;
using testing::ProgressReport;
using testing::ReadFile;
using testing::RecordingProgress;
using testing::TempFolder;
using testing::WriteFile;

using Names = std::vector<std::string>;

class UnpackTest : public ::testing::Test {
 protected:
  TempFolder tmp_;  // first: the members below live in it
  std::string dest_ = tmp_.MakeFolder("ziel");
  std::string archive_ = tmp_ / "archiv.dat";
  RecordingProgress progress_;

  std::int32_t Unpack(const std::string& dest) {
    return ExtractFilesFromArchiv(archive_, dest, progress_);
  }
  std::int32_t Unpack() { return Unpack(dest_); }
};

TEST_F(UnpackTest, RoundTripGivesBackNamesOrderAndBytes) {
  const std::string source = tmp_.MakeFolder("quelle");
  std::mt19937 random(7);
  std::string large(3 << 20, '\0');
  for (auto& c : large) c = static_cast<char>(random());
  WriteFile(source + "/leer", "");
  WriteFile(source + "/zeilen.txt", "eins\r\nzwei\ndrei\r");
  WriteFile(source + "/Übersicht – März €.txt", "ä");
  WriteFile(source + "/gross.bin", large);
  ASSERT_EQ(SaveFilesToArchiv(source, archive_, "*.*", progress_), 4);
  const auto listed = ListArchiv(archive_);

  progress_.reports.clear();
  ASSERT_EQ(Unpack(), 4);
  EXPECT_EQ(FolderNames(dest_), FolderNames(source));
  for (const auto& name : FolderNames(source)) {
    EXPECT_EQ(ReadFile(dest_ + "/" + name), ReadFile(source + "/" + name)) << name;
  }
  ASSERT_EQ(listed.size(), 4u);
  for (const auto& entry : listed) {
    EXPECT_EQ(ReadFile(source + "/" + entry.name).size(), static_cast<std::size_t>(entry.size));
  }
  EXPECT_EQ(progress_.reports, (std::vector<ProgressReport>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

TEST_F(UnpackTest, ArchivesWrittenOnWindowsUnpackByteForByte) {
  // Names as Windows writes them, in Windows-1252; content with CR LF.
  WriteFile(archive_, ArchiveBytes({{"Gr\xF6\xDF"
                                     "e.txt",
                                     "Zeile 1\r\nZeile 2\r\n"},
                                    {"\x80uro \x84Zitat\x93.doc", std::string("\0\xFF\x80", 3)},
                                    {"leer.dat", ""}}));
  ASSERT_EQ(Unpack(), 3);
  EXPECT_EQ(FolderNames(dest_), (Names{"Größe.txt", "leer.dat", "€uro „Zitat“.doc"}));
  EXPECT_EQ(ReadFile(dest_ + "/Größe.txt"), "Zeile 1\r\nZeile 2\r\n");
  EXPECT_EQ(ReadFile(dest_ + "/€uro „Zitat“.doc"), std::string("\0\xFF\x80", 3));
  EXPECT_EQ(ReadFile(dest_ + "/leer.dat"), "");  // no line end after the content
}

TEST_F(UnpackTest, EmptyArchiveWritesNothing) {
  WriteFile(archive_, std::string(4, '\0'));
  EXPECT_EQ(Unpack(), 0);
  EXPECT_TRUE(FolderNames(dest_).empty());
  EXPECT_TRUE(progress_.reports.empty());
}

TEST_F(UnpackTest, BytesAfterTheLastEntryAreIgnored) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}}) + "trailing garbage");
  EXPECT_EQ(Unpack(), 1);
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "abc");
}

TEST_F(UnpackTest, TrailingSeparatorMakesNoDifference) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}}));
  EXPECT_EQ(Unpack(dest_ + "/"), 1);
  EXPECT_EQ(FolderNames(dest_), (Names{"a.txt"}));
}

TEST_F(UnpackTest, AnExistingFileIsReplacedAndALinkIsNotWrittenThrough) {
  WriteFile(dest_ + "/a.txt", "alter, viel längerer Inhalt");
  const std::string outside = tmp_ / "draussen.txt";
  WriteFile(outside, "bleibt");
  ASSERT_EQ(::symlink(outside.c_str(), (dest_ + "/b.txt").c_str()), 0);
  WriteFile(archive_, ArchiveBytes({{"a.txt", "neu"}, {"b.txt", "nicht nach draußen"}}));
  ASSERT_EQ(Unpack(), 2);
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "neu");
  EXPECT_EQ(ReadFile(outside), "bleibt");
  struct stat st {};
  ASSERT_EQ(::lstat((dest_ + "/b.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadFile(dest_ + "/b.txt"), "nicht nach draußen");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(UnpackTest, AMissingArchiveIsReportedAndCreatesNothing) {
  const std::string nowhere = tmp_ / "neu";
  try {
    ExtractFilesFromArchiv(tmp_ / "fehlt.dat", nowhere, progress_);
    FAIL() << "no ArchiveMissingError";
  } catch (const ArchiveMissingError& e) {
    EXPECT_STREQ(e.what(), "Das Archiv existiert nicht!");
  }
  EXPECT_FALSE(Exists(nowhere));
  // A folder is not an archive either.
  EXPECT_THROW(ExtractFilesFromArchiv(dest_, dest_, progress_), ArchiveMissingError);
  EXPECT_TRUE(FolderNames(dest_).empty());
}

TEST_F(UnpackTest, AMissingDestinationIsAClearError) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}}));
  try {
    Unpack(tmp_ / "fehlt");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Der Zielordner »" + tmp_ / "fehlt" + "« existiert nicht.");
  }
}

TEST_F(UnpackTest, AFailedEntryKeepsTheEntriesBeforeItAndLeavesNoTemporaryFile) {
  tmp_.MakeFolder("ziel/c.txt");  // an entry whose name is an existing folder
  WriteFile(archive_, ArchiveBytes({{"a.txt", "1"}, {"b.txt", "2"}, {"c.txt", "3"}, {"d", "4"}}));
  try {
    Unpack();
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("c.txt"), std::string::npos) << e.what();
  }
  EXPECT_EQ(FolderNames(dest_), (Names{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(ReadFile(dest_ + "/b.txt"), "2");
}

TEST_F(UnpackTest, CancellingStopsAfterTheCurrentEntry) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "1"}, {"b.txt", "2"}}));
  progress_.on_yield = [this] { progress_.stop = true; };
  EXPECT_THROW(Unpack(), CancelledError);
  EXPECT_EQ(FolderNames(dest_), (Names{"a.txt"}));
}

}  // namespace
}  // namespace ordnerpack
