// SPDX-License-Identifier: GPL-3.0-or-later
// Paths on Windows: "\" and "/" both separate folders, a drive letter or a
// server and share name begins a path.
#include "platform/files/paths.h"

#include <windows.h>

#include <vector>

#include "platform/files/win32/long_path.h"

namespace ordnerpack {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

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
