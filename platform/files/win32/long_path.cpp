// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/win32/long_path.h"

#include <windows.h>

#include <vector>

namespace ordnerpack::win32 {
namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

bool StartsWith(std::wstring_view text, std::wstring_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

std::wstring UnderLongPrefix(std::wstring_view full_path) {
  if (StartsWith(full_path, kLongPrefix) || StartsWith(full_path, kDevicePrefix)) {
    return std::wstring(full_path);
  }
  if (StartsWith(full_path, L"\\\\")) {
    return std::wstring(kLongUncPrefix).append(full_path.substr(2));
  }
  return std::wstring(kLongPrefix).append(full_path);
}

bool IsDevicePath(std::wstring_view long_path) { return StartsWith(long_path, kDevicePrefix); }

std::wstring LongPath(const std::string& path) {
  std::wstring wide = ToWide(path);
  // Under \\?\ the system changes nothing, not even "/".
  if (StartsWith(wide, kLongPrefix)) return wide;
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  if (wide.empty()) wide = L".";
  std::vector<wchar_t> full(wide.size() + MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // A path the system cannot make full goes as it is, and fails where it
    // is used, with the system's reason.
    if (length == 0) return wide;
    if (length < full.size()) return UnderLongPrefix(std::wstring_view(full.data(), length));
    full.resize(length + 1);
  }
}

}  // namespace ordnerpack::win32
