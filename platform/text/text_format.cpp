// SPDX-License-Identifier: GPL-3.0-or-later
// Format of translate.h: the same on every system.
#include "platform/text/translate.h"

namespace ordnerpack {

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> values) {
  // One allocation of the final size.
  std::size_t size = pattern.size();
  for (const std::string_view value : values) size += value.size();
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    const auto index = static_cast<std::size_t>(next - '1');
    if (pattern[i] == '%' && next >= '1' && next <= '9' && index < values.size()) {
      text += *(values.begin() + index);
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

}  // namespace ordnerpack
