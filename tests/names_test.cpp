// SPDX-License-Identifier: GPL-3.0-or-later
// Every Windows-1252 character a Windows file name may hold survives the trip
// through an archive, in both directions.
#include <gtest/gtest.h>

#include <map>

#include "archive/pack.h"
#include "archive/reader.h"
#include "archive/unpack.h"
#include "platform/files/codepage.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::FolderNames;
using testing::ReadFile;
using testing::RecordingProgress;
using testing::TempFolder;
using testing::WriteFile;

// The bytes 0x20 to 0xFF less those Windows forbids in names: < > : " / \ | ? *
std::vector<unsigned char> NameBytes() {
  std::vector<unsigned char> bytes;
  const std::string forbidden = "<>:\"/\\|?*";
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (forbidden.find(static_cast<char>(b)) == std::string::npos) bytes.push_back(b);
  }
  return bytes;
}

// One name per character, as Windows stores it: "n" + character + ".txt";
// the content says which byte it was.
std::vector<std::pair<std::string, std::string>> WindowsEntries() {
  std::vector<std::pair<std::string, std::string>> entries;
  for (unsigned char b : NameBytes()) {
    entries.emplace_back("n" + std::string(1, static_cast<char>(b)) + ".txt", std::to_string(b));
  }
  return entries;
}

TEST(Names, AnArchiveWrittenOnWindowsRoundTripsByteForByte) {
  TempFolder tmp;
  const std::string dest = tmp.MakeFolder("ziel");
  const auto entries = WindowsEntries();
  const std::string windows_archive = ArchiveBytes(entries);
  WriteFile(tmp / "windows.dat", windows_archive);
  RecordingProgress progress;
  ASSERT_EQ(ExtractFilesFromArchiv(tmp / "windows.dat", dest, progress),
            static_cast<std::int32_t>(entries.size()));
  for (const auto& [stored, content] : entries) {
    EXPECT_EQ(ReadFile(dest + "/" + Cp1252ToUtf8(stored)), content) << content;
  }
  EXPECT_EQ(FolderNames(dest).size(), entries.size());

  // Packed again here, the names are the same bytes as Windows wrote them.
  ASSERT_EQ(SaveFilesToArchiv(dest, tmp / "hier.dat", "*.*", progress),
            static_cast<std::int32_t>(entries.size()));
  std::map<std::string, std::string> repacked;
  for (const auto& entry : ListArchiv(tmp / "hier.dat")) {
    repacked[*Utf8ToCp1252(entry.name)] = ReadFile(dest + "/" + entry.name);
  }
  const std::map<std::string, std::string> original(entries.begin(), entries.end());
  EXPECT_EQ(repacked, original);
}

TEST(Names, HostNamesOfEveryCharacterRoundTrip) {
  TempFolder tmp;
  const std::string source = tmp.MakeFolder("quelle");
  const std::string dest = tmp.MakeFolder("ziel");
  for (const auto& [stored, content] : WindowsEntries()) {
    WriteFile(source + "/" + Cp1252ToUtf8(stored), content);
  }
  RecordingProgress progress;
  const auto count = SaveFilesToArchiv(source, tmp / "a.dat", "*.*", progress);
  EXPECT_EQ(count, static_cast<std::int32_t>(NameBytes().size()));
  EXPECT_EQ(ExtractFilesFromArchiv(tmp / "a.dat", dest, progress), count);
  EXPECT_EQ(FolderNames(dest), FolderNames(source));
  for (const auto& name : FolderNames(source)) {
    EXPECT_EQ(ReadFile(dest + "/" + name), ReadFile(source + "/" + name));
  }
}

}  // namespace
}  // namespace ordnerpack
