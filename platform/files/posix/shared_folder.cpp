// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/posix/shared_folder.h"

#include <unistd.h>

#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {

// Judges from two stat results alone whether a link may be followed, and turns a refusal into an
// exception. `entry` must come from lstat: stat would give the owner of the link's target.
bool PlantedByAnother(const struct stat& folder, const struct stat& entry) {
  // Both bits are needed: mode 1777 counts as shared, 0777 and 1755 do not.
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return shared && entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid;
}

void RefusePlantedLink(const std::string& link, const struct stat& folder,
                       const struct stat& link_stat) {
  if (!PlantedByAnother(folder, link_stat)) return;
  throw Error(Format(
      // TRANSLATORS: %1 is the quoted path of a symbolic link.
      Tr("Der Verknüpfung %1 wird nicht gefolgt: Sie gehört einem anderen Benutzer und liegt in "
         "einem Ordner mit Sticky-Bit, in den alle schreiben dürfen."),
      {Quoted(DisplayName(link))}));
}

}  // namespace ordnerpack
