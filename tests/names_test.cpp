// SPDX-License-Identifier: GPL-3.0-or-later
// Every Windows-1252 character a Windows file name may hold survives the trip
// through an archive, in both directions. The expected host names come from
// the chart typed into the test support, never from the engine's code page.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "archive/pack.h"
#include "archive/unpack.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/windows_1252.h"

namespace ordnerpack {
namespace {

using testing::Entry;
using testing::FolderNames;
using testing::Int32;
using testing::ReadFile;
using testing::Windows1252ToUtf8;
using testing::WriteFile;

struct NameCase {
  std::string stored;  // as Windows stores it in an archive
  std::string host;    // the same name as a file here, UTF-8
  std::string content;
};

// One name per character from 0x20 to 0xFF, less those Windows forbids in
// names (< > : " / \ | ? *): "n" + character + ".txt". The content says
// which byte it was.
std::vector<NameCase> EveryNameCharacter() {
  const std::string forbidden = "<>:\"/\\|?*";
  std::vector<NameCase> cases;
  for (int b = 0x20; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    if (forbidden.find(byte) != std::string::npos) continue;
    cases.push_back(
        {"n" + byte + ".txt", "n" + Windows1252ToUtf8(byte) + ".txt", std::to_string(b)});
  }
  return cases;
}

class NamesTest : public testing::EngineTest {
 protected:
  // The archive a pack of `folder` must give: the Windows bytes of each
  // name, in the order the folder yields them.
  std::string ExpectedArchiveOf(const std::string& folder, const std::vector<NameCase>& cases) {
    std::map<std::string, std::string> stored_of;
    for (const auto& c : cases) stored_of[c.host] = c.stored;
    std::vector<std::filesystem::path> order;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::u8path(folder))) {
      order.push_back(e.path());
    }
    std::string bytes = Int32(static_cast<std::int32_t>(order.size()));
    for (const auto& path : order) {
      bytes += Entry(stored_of.at(path.filename().u8string()), ReadFile(path.u8string()));
    }
    return bytes;
  }
};

TEST_F(NamesTest, AnArchiveWrittenOnWindowsRoundTripsByteForByte) {
  const auto cases = EveryNameCharacter();
  std::string windows_archive = Int32(static_cast<std::int32_t>(cases.size()));
  for (const auto& c : cases) windows_archive += Entry(c.stored, c.content);
  WriteFile(archive_, windows_archive);
  ASSERT_EQ(Unpack(), static_cast<std::int32_t>(cases.size()));
  for (const auto& c : cases) EXPECT_EQ(ReadFile(dest_ + "/" + c.host), c.content) << c.host;
  EXPECT_EQ(FolderNames(dest_).size(), cases.size());

  // Packed again here, the names are the same bytes as Windows wrote them.
  ASSERT_EQ(SaveFilesToArchiv(dest_, tmp_ / "hier.dat", "*.*", progress_),
            static_cast<std::int32_t>(cases.size()));
  EXPECT_EQ(ReadFile(tmp_ / "hier.dat"), ExpectedArchiveOf(dest_, cases));
}

TEST_F(NamesTest, HostNamesOfEveryCharacterPackAsWindowsBytesAndComeBack) {
  const auto cases = EveryNameCharacter();
  for (const auto& c : cases) WriteFile(source_ + "/" + c.host, c.content);
  ASSERT_EQ(Pack(), static_cast<std::int32_t>(cases.size()));
  EXPECT_EQ(ReadFile(archive_), ExpectedArchiveOf(source_, cases));
  EXPECT_EQ(Unpack(), static_cast<std::int32_t>(cases.size()));
  EXPECT_EQ(FolderNames(dest_), FolderNames(source_));
  for (const auto& c : cases) EXPECT_EQ(ReadFile(dest_ + "/" + c.host), c.content) << c.host;
}

}  // namespace
}  // namespace ordnerpack
