// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/win32/utf16.h"

#include "platform/text/utf8.h"

namespace ordnerpack::win32 {
namespace {

// Converts between UTF-8 and UTF-16 by way of code points, which NextUtf8Sequence reads and
// AppendUtf8 writes. This replacement is needed only towards UTF-16; the way back passes an
// unpaired surrogate on unchanged.
constexpr wchar_t kReplacement = 0xFFFD;

}  // namespace

std::wstring ToWide(std::string_view utf8) {
  std::wstring wide;
  wide.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t cp = 0;
    // A lone surrogate comes back as itself: a name Windows allows.
    const std::size_t length = NextUtf8Sequence(utf8, at, cp);
    if (length == 0) {
      wide += kReplacement;
      // Skips a single byte, so that what follows is still read: C3 41 gives U+FFFD and then "A".
      ++at;
      continue;
    }
    at += length;
    if (cp < 0x10000) {
      wide += static_cast<wchar_t>(cp);
    } else {
      // U+1F600 leaves 0xF600: its upper bits 0x3D give D83D, its lower ten 0x200 give DE00.
      cp -= 0x10000;
      wide += static_cast<wchar_t>(0xD800 + (cp >> 10));
      wide += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  return wide;
}

std::string ToUtf8(std::wstring_view wide) {
  std::string utf8;
  utf8.reserve(wide.size());
  for (std::size_t at = 0; at < wide.size(); ++at) {
    char32_t cp = static_cast<char16_t>(wide[at]);
    const bool high = cp >= 0xD800 && cp <= 0xDBFF;
    if (high && at + 1 < wide.size()) {
      const char32_t low = static_cast<char16_t>(wide[at + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        // The low half is used up; otherwise the next round would append it again as a lone
        // surrogate.
        ++at;
      }
    }
    AppendUtf8(utf8, cp);
  }
  return utf8;
}

}  // namespace ordnerpack::win32
