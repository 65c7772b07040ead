// SPDX-License-Identifier: GPL-3.0-or-later
// host_names.h on Windows, from the system's rules for names: reserved
// device names (with any extension, in any case), no trailing dot or space,
// none of < > : " | ? * and no control below 32, at most 255 UTF-16 units;
// names that differ only in case are one file.
#include "tests/fuzz/host_names.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "tests/support/win32/wide.h"

namespace ordnerpack::fuzzing {

bool HostNameFits(const std::string& name) { return testing::Wide(name).size() <= 255; }

bool HostNameIsPlain(const std::string& name) {
  if (name.back() == '.' || name.back() == ' ') return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32 ||
        std::string("<>:\"|?*").find(c) != std::string::npos) {
      return false;
    }
  }
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  std::transform(stem.begin(), stem.end(), stem.begin(), [](char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  });
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (stem == device) return false;
  }
  for (const char* series : {"COM", "LPT"}) {
    for (const char* number :
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3"}) {
      if (stem == std::string(series) + number) return false;
    }
  }
  return true;
}

std::string HostFileName(const std::string& name) {
  const bool wine =
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  if (!wine || name.size() <= 255) return name;
  // Cut at a character's first byte.
  std::size_t end = 255;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

std::string HostKey(const std::string& name) {
  std::wstring wide = testing::Wide(name);
  ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return testing::Utf8(wide);
}

}  // namespace ordnerpack::fuzzing
