// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "archive/progress.h"

namespace ordnerpack {

// Packs every plain file of `sPath` whose name matches `sPattern` into a new
// archive at `sArchiv` and returns the number of files packed. The archive is
// written beside its final name and replaces an older one only when complete;
// on any failure (an Error is thrown) the older archive is left as it was.
std::int32_t SaveFilesToArchiv(const std::string& sPath, const std::string& sArchiv,
                               const std::string& sPattern, Progress& progress);

}  // namespace ordnerpack
