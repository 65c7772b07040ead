// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/format.h"

namespace ordnerpack {

bool IsSafeStoredName(const std::string& stored_name) {
  if (stored_name.empty() || stored_name == "." || stored_name == "..") return false;
  return stored_name.find_first_of(std::string("\\/:\0", 4)) == std::string::npos;
}

}  // namespace ordnerpack
