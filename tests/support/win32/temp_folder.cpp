// SPDX-License-Identifier: GPL-3.0-or-later
// temp_folder.h on Windows. Paths go to the system in UTF-16 through its own
// exact UTF-8 conversion, never through the engine's.
#include "tests/support/temp_folder.h"

#include <windows.h>

#include <random>
#include <stdexcept>

#include "tests/support/win32/wide.h"

namespace ordnerpack::testing {
namespace {

// Makes a randomly named folder for a test, builds subfolders in it, and removes the whole tree
// when the object is destroyed. Paths are kept in UTF-8 with "/" between the parts and turned into
// UTF-16 at each system call. The free functions at the end report what the system's file
// attributes say about a path.
std::string DefaultBase() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
  if (length == 0) throw std::runtime_error("GetTempPathW failed");
  std::string path = Utf8(std::wstring(base, length));
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  // One separator throughout, as the tests join paths with "/": the engine
  // adds the one a path uses.
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// Removes `path` and everything below it, whatever the attributes say.
void RemoveTree(const std::wstring& path) {
  // Read before the attributes are reset, as the kind of entry is decided from them below. The
  // reset itself is needed because a read-only file cannot be deleted.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // A link is removed itself and not followed, so what it points to stays. DeleteFileW refuses a
    // link to a folder, which RemoveDirectoryW then takes.
    if (::DeleteFileW(path.c_str()) == 0) ::RemoveDirectoryW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
    } while (::FindNextFileW(search, &found) != 0);
    ::FindClose(search);
  }
  ::RemoveDirectoryW(path.c_str());
}

}  // namespace

TempFolder::TempFolder() : TempFolder(DefaultBase()) {}

TempFolder::TempFolder(const std::string& base) {
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = base + "/ordnerpack-test-";
    // The size less one leaves out the closing zero, so the index runs from 0 to 35.
    for (int i = 0; i < 6; ++i) path += kAlphabet[random() % (sizeof kAlphabet - 1)];
    if (::CreateDirectoryW(Wide(path).c_str(), nullptr) != 0) {
      path_ = path;
      return;
    }
    // Only a name already taken is worth another draw; a missing base, say, would fail each time.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot create a folder in " + base);
}

TempFolder::~TempFolder() { RemoveTree(Wide(path_)); }

std::string TempFolder::MakeFolder(const std::string& name) const {
  // For the name "a/b" the search starts behind the test folder, so the loop makes "a", then "a/b"
  // when no further "/" is found. A part that exists already makes its call fail, which is
  // ignored.
  std::string path = *this / name;
  // Each part of the name in turn, as mkdir -p.
  for (std::size_t end = path.find('/', path_.size() + 1);; end = path.find('/', end + 1)) {
    ::CreateDirectoryW(Wide(path.substr(0, end)).c_str(), nullptr);
    if (end == std::string::npos) break;
  }
  return path;
}

bool Exists(const std::string& path) {
  return ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The letters come in the fixed order R, H, S, A: a read-only file with the archive bit gives
// "RA", one with none of the four an empty string.
std::string RightsOf(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "missing";
  std::string letters;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) letters += 'R';
  if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0) letters += 'H';
  if ((attributes & FILE_ATTRIBUTE_SYSTEM) != 0) letters += 'S';
  if ((attributes & FILE_ATTRIBUTE_ARCHIVE) != 0) letters += 'A';
  return letters;
}

std::string RightsOfANewFile() { return "A"; }

}  // namespace ordnerpack::testing
