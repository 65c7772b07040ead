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

// Follows symbolic links at the end of `path` until it names something that
// is not a link, or nothing: a dangling link yields the path it points to.
// Throws Error after too many links, and for a link that another user
// planted in a sticky folder everybody may write to, as the kernel refuses
// to follow it (fs.protected_symlinks). A link in /proc to an open pipe or
// socket (as /dev/stdout may be) is returned as it is: its text names no
// path, and opening it reaches the pipe.
std::string FollowLinks(const std::string& path);

}  // namespace ordnerpack
