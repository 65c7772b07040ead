// SPDX-License-Identifier: GPL-3.0-or-later
// host_names.h on POSIX.
#include "tests/fuzz/host_names.h"

#include <climits>

namespace ordnerpack::fuzzing {

bool HostNameIsPlain(const std::string& /*name*/) { return true; }

// size() counts bytes, not characters: 128 two-byte umlauts make 256 bytes and no longer fit where
// NAME_MAX is 255.
bool HostNameFits(const std::string& name) { return name.size() <= NAME_MAX; }

std::string HostKey(const std::string& name) { return name; }

std::string HostFileName(const std::string& name) { return name; }

}  // namespace ordnerpack::fuzzing
