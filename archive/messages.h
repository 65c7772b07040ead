// SPDX-License-Identifier: GPL-3.0-or-later
// The completion texts both front ends show after a run.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text/codepage.h"
#include "platform/text/translate.h"

namespace ordnerpack {

// "3 Dateien in Archivdatei /pfad/a.dat gepackt!"; German says "1 Dateien"
// as well, so both forms of the original are the same text.
inline std::string PackedText(std::int32_t count, const std::string& archive) {
  return Format(
      // TRANSLATORS: completion message after packing; %1 is the number of
      // files, %2 the archive file's path.
      TrN("%1 Dateien in Archivdatei %2 gepackt!", "%1 Dateien in Archivdatei %2 gepackt!",
          static_cast<unsigned long>(count)),
      {std::to_string(count), DisplayName(archive)});
}

// "3 Dateien nach /pfad/ziel extrahiert!"
inline std::string UnpackedText(std::int32_t count, const std::string& folder) {
  return Format(
      // TRANSLATORS: completion message after unpacking; %1 is the number of
      // files, %2 the destination folder.
      TrN("%1 Dateien nach %2 extrahiert!", "%1 Dateien nach %2 extrahiert!",
          static_cast<unsigned long>(count)),
      {std::to_string(count), DisplayName(folder)});
}

}  // namespace ordnerpack
