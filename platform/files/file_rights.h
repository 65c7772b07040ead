// SPDX-License-Identifier: GPL-3.0-or-later
// The rights of a file that a new file replaces: its permission bits, owner
// and group, its POSIX ACL and its other extended attributes. (Windows
// carries a replaced file's security with ReplaceFileW instead.)
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ordnerpack {

struct FileRights {
  unsigned mode = 0;  // permission bits only: no set-user-ID on new content
  unsigned uid = 0;
  unsigned gid = 0;
  bool has_acl = false;
  // Name and value of each extended attribute worth carrying over, the ACL
  // among them.
  std::vector<std::pair<std::string, std::string>> attributes;
};

}  // namespace ordnerpack
