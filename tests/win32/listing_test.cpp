// SPDX-License-Identifier: GPL-3.0-or-later
// What a pack lists on Windows: the plain files, in the folder's order, by
// the program's own mask; hidden and system files, folders and the archive
// itself are passed over.
#include "platform/files/listing.h"

#include <gtest/gtest.h>

#include "archive/pack.h"
#include "platform/files/at_path.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/win32/wide.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::ReadFile;
using testing::Wide;
using testing::WriteFile;
using Names = std::vector<std::string>;

Names Listed(const std::string& folder, const std::string& mask,
             const std::optional<FileId>& exclude = std::nullopt) {
  Names names;
  for (const std::string_view name : ListPlainFiles(folder, FileMask(mask), exclude)) {
    names.emplace_back(name);
  }
  return names;
}

// The names the system's search yields, in its order.
Names SystemOrder(const std::string& folder) {
  Names names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(Wide(folder + "/*").c_str(), &found);
  do {
    const std::wstring name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      names.push_back(testing::Utf8(name));
    }
  } while (::FindNextFileW(search, &found) != 0);
  ::FindClose(search);
  return names;
}

void SetAttributes(const std::string& path, DWORD attributes) {
  ASSERT_NE(::SetFileAttributesW(Wide(path).c_str(), attributes), 0) << path;
}

using ListingTest = testing::EngineTest;

TEST_F(ListingTest, OnlyPlainFilesCountReadOnlyAndArchiveFlaggedOnesAmongThem) {
  for (const char* name : {"plain.txt", "versteckt.txt", "system.txt", "nurlesen.txt",
                           "archiv-bit.txt", "beides.txt"}) {
    WriteFile(source_ + "/" + name, name);
  }
  tmp_.MakeFolder("quelle/ordner.txt");
  SetAttributes(source_ + "/versteckt.txt", FILE_ATTRIBUTE_HIDDEN);
  SetAttributes(source_ + "/system.txt", FILE_ATTRIBUTE_SYSTEM);
  SetAttributes(source_ + "/nurlesen.txt", FILE_ATTRIBUTE_READONLY);
  SetAttributes(source_ + "/archiv-bit.txt", FILE_ATTRIBUTE_ARCHIVE);
  SetAttributes(source_ + "/beides.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  Names expected;
  for (const auto& name : SystemOrder(source_)) {
    if (name != "versteckt.txt" && name != "system.txt") expected.push_back(name);
  }
  ASSERT_EQ(expected.size(), 4u);
  EXPECT_EQ(Listed(source_, "*.*"), expected);  // in the system's order
  ASSERT_EQ(Pack(), 4);
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& name : expected) entries.emplace_back(name, name);
  EXPECT_EQ(ReadFile(archive_), ArchiveBytes(entries));
}

TEST_F(ListingTest, TheMaskIsTheProgramsOwnAndNeverMatchesAShortName) {
  // The short name of "Langer Dateiname.text" ends in ".TEX", which the
  // system's own search would match with "*.tex".
  WriteFile(source_ + "/Langer Dateiname.text", "1");
  WriteFile(source_ + "/kurz.tex", "2");
  WriteFile(source_ + "/OHNE", "3");
  EXPECT_EQ(Listed(source_, "*.tex"), Names{"kurz.tex"});
  EXPECT_EQ(Listed(source_, "*.TEXT"), Names{"Langer Dateiname.text"});
  EXPECT_EQ(Listed(source_, "*."), Names{"OHNE"});  // the Windows rules of the mask stay
}

TEST_F(ListingTest, TheArchiveIsLeftOutByWhatItIsNotByItsName) {
  WriteFile(source_ + "/a.txt", "1");
  WriteFile(source_ + "/alt.dat", "altes Archiv");
  // A second name of the same file.
  ASSERT_NE(::CreateHardLinkW(Wide(source_ + "/zweiter-name.dat").c_str(),
                              Wide(source_ + "/alt.dat").c_str(), nullptr),
            0);
  const auto archive = IdentityOf(source_ + "/alt.dat");
  ASSERT_TRUE(archive.has_value());
  EXPECT_EQ(Listed(source_, "*.*", archive), Names{"a.txt"});
  EXPECT_EQ(Listed(source_, "*.*").size(), 3u);
  // Packed into the folder, over itself, the archive holds the other file
  // only, whichever of its names it goes by.
  ASSERT_EQ(SaveFilesToArchiv(source_, source_ + "/alt.dat", "*.*", progress_), 1);
  EXPECT_EQ(ReadFile(source_ + "/alt.dat"), ArchiveBytes({{"a.txt", "1"}}));
}

}  // namespace
}  // namespace ordnerpack
