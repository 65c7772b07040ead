// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel's rules for sticky folders that everybody may write to, such as
// /tmp (fs.protected_symlinks, fs.protected_regular, fs.protected_fifos),
// applied whatever the system is set to: there a link, a file or a FIFO that
// belongs neither to the caller nor to the folder's owner may have been
// planted by another user, to redirect a write or to receive its bytes.
#pragma once

#include <sys/stat.h>

#include <string>

namespace ordnerpack {

// Whether `entry`, found in `folder`, belongs to another user in such a
// shared folder.
bool PlantedByAnother(const struct stat& folder, const struct stat& entry);

// Throws Error when the link at `link` (a host path, named in the message)
// is PlantedByAnother in `folder`: it is not followed.
void RefusePlantedLink(const std::string& link, const struct stat& folder,
                       const struct stat& link_stat);

}  // namespace ordnerpack
