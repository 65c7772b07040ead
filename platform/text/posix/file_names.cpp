// SPDX-License-Identifier: GPL-3.0-or-later
// File names on POSIX: any name without "/" is a file, and case counts.
#include "platform/text/file_names.h"

namespace ordnerpack {

bool BackslashSeparatesFolders() { return false; }

bool IsPlainFileNameHere(const std::string& /*name*/) { return true; }

std::string FileNameKey(const std::string& name) { return name; }

}  // namespace ordnerpack
