// SPDX-License-Identifier: GPL-3.0-or-later
// The rights of a file that a new file replaces: its permission bits, owner
// and group, its POSIX ACL and its other extended attributes.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// From <sys/stat.h>, which only the file services' sources include.
struct stat;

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

// The rights of the regular file `name` in the folder `dir`, read without
// following a link; `st` is what fstatat found there. Returns the errno of a
// failure.
int ReadRights(int dir, const std::string& name, const struct stat& st, FileRights& rights);

// Gives `rights` to the new file `fd`: the extended attributes, the mode, the
// ACL (or none, when the old file had none), then owner and group, each
// checked. Attributes the process may not set (trusted.*, a security label)
// are passed over; everything else that fails is returned as its errno.
int GiveRights(int fd, const FileRights& rights);

// The mode a new file gets without any rights to take over: 0666 less the
// umask.
unsigned NewFileMode();

}  // namespace ordnerpack
