// SPDX-License-Identifier: GPL-3.0-or-later
// The names this system's folders take, as the archive check reads them:
// written from the system's rules, apart from the engine's code.
#pragma once

#include <string>

namespace ordnerpack::fuzzing {

// Whether the system takes the name (UTF-8, without "/", "\\" or ":") as a
// file of a folder: always on POSIX; on Windows none of the names it takes
// as something else, which the reader refuses like a path.
bool HostNameIsPlain(const std::string& name);

// Whether a file of the name can be made: at most NAME_MAX bytes (POSIX), at
// most 255 UTF-16 units (Windows).
bool HostNameFits(const std::string& name);

// Names with the same key are one file: the name itself on POSIX, its
// upper-case form on Windows.
std::string HostKey(const std::string& name);

// The name a file of the name (one that fits) appears under: the name
// itself, except under Wine, which keeps names on the Linux file system and
// cuts them at 255 bytes of UTF-8, without a failure.
std::string HostFileName(const std::string& name);

}  // namespace ordnerpack::fuzzing
