// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying the rights of a replaced file over to the new one, on POSIX.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/files/file_rights.h"

namespace ordnerpack {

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
