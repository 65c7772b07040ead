// SPDX-License-Identifier: GPL-3.0-or-later
// OrderedFiles::WithinOpenFileLimit on Windows, whose handles have no limit
// a run could reach.
#include <algorithm>

#include "platform/files/ordered_files.h"

namespace ordnerpack {

OrderedFiles::Limits OrderedFiles::WithinOpenFileLimit(Limits limits) {
  limits.files = std::max<std::size_t>(limits.files, 1);
  return limits;
}

}  // namespace ordnerpack
