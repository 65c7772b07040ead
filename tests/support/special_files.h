// SPDX-License-Identifier: GPL-3.0-or-later
// Files that are neither regular files nor folders, made in a test's own
// temporary folder.
#pragma once

#include <string>

namespace ordnerpack::testing {

// A Unix socket bound at `path`: a file that is neither regular nor a stream.
void MakeSocketFile(const std::string& path);

}  // namespace ordnerpack::testing
