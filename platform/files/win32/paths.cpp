// SPDX-License-Identifier: GPL-3.0-or-later
// Paths on Windows: "\" and "/" both separate folders, a drive letter or a
// server and share name begins a path.
#include "platform/files/paths.h"

#include <windows.h>

#include <cctype>
#include <vector>

#include "platform/files/win32/long_path.h"

namespace ordnerpack {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9 and COM or LPT with a
// superscript ¹ ² ³ (UTF-8): the devices every folder holds.
bool IsDeviceName(std::string stem) {
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (stem == device) return true;
  }
  if (stem.size() < 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) {
    return false;
  }
  const std::string number = stem.substr(3);
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

// The separator added is the one the folder uses already, so that a path
// shown in a message keeps the user's style: "C:/daten" + "/", "C:\daten" +
// "\", "" + "\" (the root of the current drive).
std::string WithTrailingSeparator(std::string folder) {
  if (!folder.empty() && IsSeparator(folder.back())) return folder;
  const auto last = folder.find_last_of("\\/");
  folder += last == std::string::npos ? '\\' : folder[last];
  return folder;
}

std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const auto separator = path.find_last_of("\\/");
  if (separator == std::string::npos) {
    // "C:name" lies in the current folder of drive C.
    if (path.size() >= 2 && path[1] == ':') return {path.substr(0, 2), path.substr(2)};
    return {".", path};
  }
  std::string folder = path.substr(0, separator);
  // The root keeps its separator: "\", "C:\".
  if (folder.empty() || (folder.size() == 2 && folder[1] == ':')) folder += path[separator];
  return {folder, path.substr(separator + 1)};
}

bool BackslashSeparatesFolders() { return true; }

bool IsPlainFileNameHere(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 1 && byte <= 31) return false;
    if (std::string_view("<>:\"|?*\\/").find(c) != std::string_view::npos) return false;
  }
  // The system drops trailing dots and spaces: "a." would be "a".
  if (name.back() == '.' || name.back() == ' ') return false;
  // A device with any extension is still the device; so is one followed by
  // spaces before the dot ("CON .txt").
  std::string stem = name.substr(0, name.find('.'));
  stem.erase(stem.find_last_not_of(' ') + 1);
  return !IsDeviceName(stem);
}

std::string FileNameKey(const std::string& name) {
  const std::wstring wide = win32::ToWide(name);
  if (wide.empty()) return name;
  // The system's own case mapping, as its folders compare names: no
  // language's special rules.
  const int length =
      ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(),
                      static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr, 0);
  if (length <= 0) return name;
  std::wstring upper(static_cast<std::size_t>(length), L'\0');
  ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(),
                  static_cast<int>(wide.size()), upper.data(), length, nullptr, nullptr, 0);
  return win32::ToUtf8(upper);
}

std::string FollowLinks(const std::string& path) {
  const std::wstring long_path = win32::LongPath(path);
  const DWORD attributes = ::GetFileAttributesW(long_path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return path;
  }
  // A link to a file: the system follows it on opening, and names the file
  // it reached. A link that leads nowhere is replaced as it is.
  const HANDLE file =
      ::CreateFileW(long_path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  std::vector<wchar_t> target(MAX_PATH);
  DWORD length = 0;
  for (;;) {
    length = ::GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()),
                                         FILE_NAME_NORMALIZED);
    if (length < target.size()) break;
    target.resize(length + 1);
  }
  ::CloseHandle(file);
  if (length == 0) return path;
  return win32::ToUtf8(std::wstring_view(target.data(), length));
}

}  // namespace ordnerpack
