// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/format.h"

namespace ordnerpack {

bool IsSafeStoredName(std::string_view stored_name) {
  // The explicit length 4 keeps the NUL in the set; as a C string it would stop after ":".
  static constexpr std::string_view kRefused("\\/:\0", 4);
  if (stored_name.empty() || stored_name == "." || stored_name == "..") return false;
  return stored_name.find_first_of(kRefused) == std::string_view::npos;
}

}  // namespace ordnerpack
