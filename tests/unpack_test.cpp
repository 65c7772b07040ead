// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/unpack.h"

#include <gtest/gtest.h>

#include <random>

#include "archive/pack.h"
#include "archive/reader.h"
#include "platform/text/error.h"
#include "tests/support/engine_fixture.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::ErrorOf;
using testing::Exists;
using testing::FolderNames;
using testing::ProgressReport;
using testing::ReadFile;
using testing::RightsOf;
using testing::RightsOfANewFile;
using testing::WriteFile;

using UnpackTest = testing::EngineTest;

// Runs the unpacker on real files and reads the result back from the destination folder, the
// returned count and the recorded progress. Archives come from packing the source folder or from
// ArchiveBytes, which lets a test fix the stored bytes itself. The folders, archive_ and progress_
// belong to the fixture and are shared by the steps of one test, so reports left by an earlier
// step must be cleared before a later one is judged. The failure tests check what stays on disk as
// well as the error.
TEST_F(UnpackTest, RoundTripGivesBackNamesOrderAndBytes) {
  std::mt19937 random(7);
  // 3 MiB of noise; the fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::string large(3 << 20, '\0');
  for (auto& c : large) c = static_cast<char>(random());
  WriteFile(source_ + "/leer", "");
  // Mixes CR LF, a bare LF and a final CR, so any translation of line ends would change the bytes.
  WriteFile(source_ + "/zeilen.txt", "eins\r\nzwei\ndrei\r");
  WriteFile(source_ + "/Übersicht – März €.txt", "ä");
  WriteFile(source_ + "/gross.bin", large);
  ASSERT_EQ(Pack(), 4);
  const auto listed = ListArchiv(archive_);

  progress_.reports.clear();
  ASSERT_EQ(Unpack(), 4);
  EXPECT_EQ(FolderNames(dest_), FolderNames(source_));
  for (const auto& name : FolderNames(source_)) {
    EXPECT_EQ(ReadFile(dest_ + "/" + name), ReadFile(source_ + "/" + name)) << name;
  }
  // Must stop the test here on a wrong size, because the loop indexes SourceOrder() by the same
  // positions.
  ASSERT_EQ(listed.size(), 4u);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].name, SourceOrder()[i]);
    EXPECT_EQ(ReadFile(source_ + "/" + listed[i].name).size(),
              static_cast<std::size_t>(listed[i].content_length));
  }
  EXPECT_EQ(progress_.reports, (std::vector<ProgressReport>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

// The first name's literal is split after \xDF because a hex escape swallows all hex digits that
// follow, and the "e" is one. The explicit length 3 keeps the content that begins with a zero byte
// from ending there.
TEST_F(UnpackTest, ArchivesWrittenOnWindowsUnpackByteForByte) {
  // Names as Windows writes them, in Windows-1252; content with CR LF.
  WriteFile(archive_, ArchiveBytes({{"Gr\xF6\xDF"
                                     "e.txt",
                                     "Zeile 1\r\nZeile 2\r\n"},
                                    {"\x80uro \x84Zitat\x93.doc", std::string("\0\xFF\x80", 3)},
                                    {"leer.dat", ""}}));
  ASSERT_EQ(Unpack(), 3);
  // Expected in byte order of the UTF-8 names, not in archive order: "€" starts with 0xE2 and so
  // comes after "l".
  EXPECT_EQ(FolderNames(dest_), (Names{"Größe.txt", "leer.dat", "€uro „Zitat“.doc"}));
  EXPECT_EQ(ReadFile(dest_ + "/Größe.txt"), "Zeile 1\r\nZeile 2\r\n");
  EXPECT_EQ(ReadFile(dest_ + "/€uro „Zitat“.doc"), std::string("\0\xFF\x80", 3));
  EXPECT_EQ(ReadFile(dest_ + "/leer.dat"), "");  // no line end after the content
}

TEST_F(UnpackTest, EmptyArchiveWritesNothing) {
  // Four zero bytes are a complete archive: an entry count of 0 and nothing after it.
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

TEST_F(UnpackTest, AnExistingFileIsReplacedWholeAndANewOneGetsTheUsualPermissions) {
  // The old content is longer than "neu", so writing over it without cutting the file would leave
  // its tail behind.
  WriteFile(dest_ + "/a.txt", "alter, viel längerer Inhalt");
  WriteFile(archive_, ArchiveBytes({{"a.txt", "neu"}, {"b.txt", "auch neu"}}));
  ASSERT_EQ(Unpack(), 2);
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "neu");
  EXPECT_EQ(ReadFile(dest_ + "/b.txt"), "auch neu");
  EXPECT_EQ(RightsOf(dest_ + "/b.txt"), RightsOfANewFile());
}

// Neither the archive nor the destination exists, so this also shows that the destination is not
// created before the archive is found missing.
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
  EXPECT_EQ(ErrorOf([&] { Unpack(tmp_ / "fehlt"); }),
            "Der Zielordner »" + tmp_ / "fehlt" + "« existiert nicht.");
  EXPECT_FALSE(Exists(tmp_ / "fehlt"));
}

TEST_F(UnpackTest, AFailedEntryKeepsTheEntriesBeforeItAndLeavesNoTemporaryFile) {
  tmp_.MakeFolder("ziel/c.txt");  // an entry whose name is an existing folder
  WriteFile(archive_, ArchiveBytes({{"a.txt", "1"}, {"b.txt", "2"}, {"c.txt", "3"}, {"d", "4"}}));
  EXPECT_EQ(UnpackError(),
            "Die Datei »" + dest_ +
                "/c.txt« kann nicht angelegt werden: Es gibt dort bereits einen Ordner dieses "
                "Namens.");
  // The c.txt listed is the folder made above. The missing "d" shows that the run ended at the
  // failure, and a leftover temporary file would appear as an extra name.
  EXPECT_EQ(FolderNames(dest_), (Names{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(ReadFile(dest_ + "/b.txt"), "2");
}

// A file reported done is one the user finds: when an entry fails, the
// progress has not counted it, nor any entry after it.
TEST_F(UnpackTest, AFailedEntryIsNeverReportedDone) {
  tmp_.MakeFolder("ziel/c.txt");
  WriteFile(archive_, ArchiveBytes({{"a.txt", "1"}, {"b.txt", "2"}, {"c.txt", "3"}, {"d", "4"}}));
  EXPECT_NE(UnpackError(), "");
  // The total stays 4 although the run ends early; the count stops at 2, the last entry written.
  EXPECT_EQ(progress_.reports, (std::vector<ProgressReport>{{1, 4}, {2, 4}}));
}

TEST_F(UnpackTest, CancellingStopsAfterTheCurrentEntry) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "1"}, {"b.txt", "2"}}));
  // Raises the stop from inside the run, when it yields, so a.txt is already complete and b.txt
  // must not appear.
  progress_.on_yield = [this] { progress_.stop = true; };
  try {
    Unpack();
    FAIL() << "no CancelledError";
  } catch (const CancelledError& e) {
    EXPECT_STREQ(e.what(), "Das Entpacken wurde abgebrochen.");
  }
  EXPECT_EQ(FolderNames(dest_), (Names{"a.txt"}));
}

}  // namespace
}  // namespace ordnerpack
