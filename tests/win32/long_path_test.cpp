// SPDX-License-Identifier: GPL-3.0-or-later
// The paths the program gives the system on Windows. Wine takes paths of any
// length without the \\?\ prefix, Windows does not: the tests check the path
// that is built, and that a deep folder works end to end.
#include "platform/files/win32/long_path.h"

#include <gtest/gtest.h>

#include "archive/pack.h"
#include "archive/unpack.h"
#include "platform/files/paths.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/win32/wide.h"

namespace ordnerpack {
namespace {

using testing::ReadFile;
using testing::Utf8;
using testing::Wide;
using testing::WriteFile;
using win32::LongPath;
using win32::UnderLongPrefix;

// Checks how paths are turned into the form handed to Windows, from single strings up to a whole
// pack and unpack. UnderLongPrefix gets paths that are already full; LongPath also gets relative
// ones, whose expected results are built at run time from CurrentFolder. DeepFolderTest makes its
// temporary folder the current folder of the process, so that the relative paths given to the
// engine and the full ones used to prepare and read files mean the same files. The conversions
// between UTF-8 and UTF-16 and the splitting and joining of paths are checked as plain string
// functions.
std::wstring CurrentFolder() {
  wchar_t folder[4096];
  const DWORD length = ::GetCurrentDirectoryW(4096, folder);
  std::wstring path(folder, length);
  if (path.back() == L'\\') path.pop_back();
  return path;
}

TEST(LongPath, AFullPathGoesUnderThePrefixAndADeviceStaysADevice) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"C:\\daten\\a.dat", L"\\\\?\\C:\\daten\\a.dat"},
      {L"D:\\", L"\\\\?\\D:\\"},
      {L"\\\\server\\freigabe\\a.dat", L"\\\\?\\UNC\\server\\freigabe\\a.dat"},
      {L"\\\\?\\C:\\schon\\lang", L"\\\\?\\C:\\schon\\lang"},
      {L"\\\\?\\UNC\\server\\x", L"\\\\?\\UNC\\server\\x"},
      {L"\\\\.\\NUL", L"\\\\.\\NUL"},
      {L"\\\\.\\pipe\\rohr", L"\\\\.\\pipe\\rohr"},
  };
  for (const auto& [full, expected] : cases) {
    EXPECT_EQ(UnderLongPrefix(full), expected) << Utf8(full);
  }
}

TEST(LongPath, RelativePathsAndTheCurrentFolderAreMadeFullUnderThePrefix) {
  const std::wstring here = CurrentFolder();
  const std::wstring drive = here.substr(0, 2);  // "C:"
  // The system resolves nothing under \\?\, so LongPath has to do it first: in ordner\.\x\..\a.dat
  // the single dot goes and x cancels with the two dots, which leaves ordner\a.dat. A leading
  // backslash takes only the drive from the current folder, and NUL stays the device instead of
  // becoming a file there.
  const std::pair<std::string, std::wstring> cases[] = {
      {".", L"\\\\?\\" + here},
      {"", L"\\\\?\\" + here},
      {"a.dat", L"\\\\?\\" + here + L"\\a.dat"},
      {"ordner/a.dat", L"\\\\?\\" + here + L"\\ordner\\a.dat"},
      {"ordner\\.\\x\\..\\a.dat", L"\\\\?\\" + here + L"\\ordner\\a.dat"},
      {"\\wurzel.dat", L"\\\\?\\" + drive + L"\\wurzel.dat"},
      {Utf8(drive) + "/a/b", L"\\\\?\\" + drive + L"\\a\\b"},
      {"NUL", L"\\\\.\\NUL"},
      {"\\\\?\\C:\\so/bleibt", L"\\\\?\\C:\\so/bleibt"},  // the system changes nothing there
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(LongPath(path), expected) << path;
}

TEST(LongPath, PathsLongerThanTheOldLimitAreBuiltWhole) {
  // Each round adds 28 characters to the first 4, so the loop ends at 4 + 15 * 28 = 424.
  std::string deep = "tief";
  while (deep.size() < 400) deep += "/ein-recht-langer-ordnername";
  const std::wstring built = LongPath(deep + "/a.dat");
  EXPECT_GT(built.size(), 400u);
  EXPECT_EQ(built.substr(0, 4), L"\\\\?\\");
  EXPECT_EQ(built.find(L'/'), std::wstring::npos);
  EXPECT_EQ(built.substr(built.size() - 6), L"\\a.dat");
}

TEST(Utf16, NamesRoundTripAndMatchTheSystemsConversion) {
  for (const std::string text :
       {"a.txt", "Größe € – „neu“.txt", "\xF0\x9F\x98\x80.txt", "\xC2\x81"}) {
    EXPECT_EQ(win32::ToWide(text), Wide(text)) << text;
    EXPECT_EQ(win32::ToUtf8(Wide(text)), text) << text;
  }
  // A lone surrogate, which a Windows name may hold, comes back as it was.
  const std::wstring lone(1, static_cast<wchar_t>(0xD800));
  // The three-byte pattern of UTF-8 applied to D800: the bits 1101, 100000 and 000000 give ED A0
  // 80.
  EXPECT_EQ(win32::ToUtf8(lone), "\xED\xA0\x80");
  EXPECT_EQ(win32::ToWide(win32::ToUtf8(lone)), lone);
  // Bytes that are no UTF-8 become U+FFFD, never a look-alike.
  EXPECT_EQ(win32::ToWide("a\xE4"), std::wstring(L"a") + static_cast<wchar_t>(0xFFFD));
}

// The names in `folder`, asked of the system under \\?\ (which the C
// runtime's own folder listing does not do).
std::vector<std::string> NamesIn(const std::string& folder) {
  std::wstring path = Wide(folder);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((L"\\\\?\\" + path + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(Utf8(name));
  } while (::FindNextFileW(search, &found) != 0);
  ::FindClose(search);
  return names;
}

// A folder deeper than 260 characters, given relative to the current folder.
class DeepFolderTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    ::GetCurrentDirectoryW(4096, saved_);
    // If this fails, gtest skips the test body but still runs TearDown, so the old folder must be
    // saved before it.
    ASSERT_NE(::SetCurrentDirectoryW(Wide(tmp_.path()).c_str()), 0);
  }
  // Windows does not delete a folder that is some process's current one; TearDown runs before the
  // fixture is destroyed, so the temporary folder is free by then.
  void TearDown() override { ::SetCurrentDirectoryW(saved_); }
  wchar_t saved_[4096] = {};
};

TEST_F(DeepFolderTest, PacksAndUnpacksThere) {
  std::string deep = "tief";
  while (deep.size() < 300) deep += "/ein-recht-langer-ordnername";
  tmp_.MakeFolder(deep + "/quelle");
  tmp_.MakeFolder(deep + "/ziel");
  WriteFile(tmp_ / (deep + "/quelle/a.txt"), "abc");
  ASSERT_EQ(SaveFilesToArchiv(deep + "/quelle", deep + "\\archiv.dat", "*.*", progress_), 1);
  ASSERT_EQ(ExtractFilesFromArchiv(deep + "/archiv.dat", deep + "\\ziel", progress_), 1);
  EXPECT_EQ(ReadFile(tmp_ / (deep + "/ziel/a.txt")), "abc");
  EXPECT_EQ(NamesIn(tmp_ / (deep + "/ziel")), std::vector<std::string>{"a.txt"});
  // The listing includes hidden files, so the exact list also shows that no temporary file stayed
  // beside the archive.
  EXPECT_EQ(NamesIn(tmp_ / deep), (std::vector<std::string>{"archiv.dat", "quelle", "ziel"}));
}

TEST(WindowsPaths, SplitAndJoinTakeBothSeparatorsAndDrives) {
  // A root keeps its separator, because C: alone means the current folder of that drive, not its
  // root. A bare name gets "." as its folder.
  const std::pair<std::string, std::pair<std::string, std::string>> splits[] = {
      {"C:\\daten\\a.dat", {"C:\\daten", "a.dat"}},
      {"C:\\a.dat", {"C:\\", "a.dat"}},
      {"C:/a.dat", {"C:/", "a.dat"}},
      {"C:a.dat", {"C:", "a.dat"}},
      {"\\\\server\\freigabe\\a.dat", {"\\\\server\\freigabe", "a.dat"}},
      {"ordner/unter\\a.dat", {"ordner/unter", "a.dat"}},
      {"a.dat", {".", "a.dat"}},
  };
  for (const auto& [path, parts] : splits) EXPECT_EQ(SplitPath(path), parts) << path;
  // A separator is added only where none ends the path, and it follows the kind already used:
  // C:/daten gets a slash, C: without any gets a backslash.
  const std::pair<std::string, std::string> joins[] = {
      {"", "\\"},
      {"C:", "C:\\"},
      {"C:\\daten", "C:\\daten\\"},
      {"C:/daten", "C:/daten/"},
      {"C:/daten/", "C:/daten/"},
      {"ordner\\", "ordner\\"},
  };
  for (const auto& [folder, joined] : joins) {
    EXPECT_EQ(WithTrailingSeparator(folder), joined) << folder;
  }
}

}  // namespace
}  // namespace ordnerpack
