// SPDX-License-Identifier: GPL-3.0-or-later
// The completion texts both front ends show after a run.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/codepage.h"

namespace ordnerpack {

// "3 Dateien in Archivdatei /pfad/a.dat gepackt!"
inline std::string PackedText(std::int32_t count, const std::string& archive) {
  return std::to_string(count) + " Dateien in Archivdatei " + DisplayName(archive) + " gepackt!";
}

// "3 Dateien nach /pfad/ziel extrahiert!"
inline std::string UnpackedText(std::int32_t count, const std::string& folder) {
  return std::to_string(count) + " Dateien nach " + DisplayName(folder) + " extrahiert!";
}

}  // namespace ordnerpack
