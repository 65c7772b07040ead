// SPDX-License-Identifier: GPL-3.0-or-later
// Joining and splitting paths with the host's separator.
#pragma once

#include <string>
#include <utility>

namespace ordnerpack {

// Appends "/" unless the folder already ends in one; "" becomes "/". On
// Windows the separator the folder already uses ("\" or "/"), "\" where it
// has none.
std::string WithTrailingSeparator(std::string folder);

// Splits "dir/name" into its folder ("." when there is none, "/" for a name
// at the root) and its name (empty when the path ends in "/").
std::pair<std::string, std::string> SplitPath(const std::string& path);

// Whether "\" separates folders here, as "/" does (Windows), rather than
// being a character that a name may hold (POSIX).
bool BackslashSeparatesFolders();

// Whether this system takes `name` (UTF-8, a bare name without a folder
// part) as a file of its folder. Always on POSIX. Windows takes other names
// as something else: the devices CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0
// to COM9 and LPT0 to LPT9 (also with ¹, ² or ³) with or without an
// extension and in any case, a name ending in a dot or a space (which it
// drops), and names with < > : " | ? * or the controls 1 to 31.
bool IsPlainFileNameHere(const std::string& name);

// The form in which this system's folders tell names apart: the name itself
// where case counts (POSIX), an upper-case form where it does not (Windows),
// so that two names with the same key are one file.
std::string FileNameKey(const std::string& name);

// Follows symbolic links at the end of `path` until it names something that
// is not a link, or nothing: a dangling link yields the path it points to.
// Throws Error after too many links, and for a link that another user
// planted in a sticky folder everybody may write to, as the kernel refuses
// to follow it (fs.protected_symlinks).
std::string FollowLinks(const std::string& path);

}  // namespace ordnerpack
