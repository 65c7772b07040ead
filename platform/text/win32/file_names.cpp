// SPDX-License-Identifier: GPL-3.0-or-later
// File names on Windows: "\" separates folders, some names stand for
// devices or lose their trailing dots, and case does not count.
#include "platform/text/file_names.h"

#include <windows.h>

#include <cctype>
#include <string_view>

#include "platform/text/win32/utf16.h"

namespace ordnerpack {
namespace {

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

}  // namespace ordnerpack
