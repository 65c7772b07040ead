#pragma once

#include <cstdint>
#include <string>

#include "archive/window_services.h"

namespace ordnerpack {

// Writes every entry of the archive `sArchiv` as a file into `sDestDir` and
// returns the number of entries. A missing archive is reported through the
// message box ("Das Archiv existiert nicht!") and then raised as
// ArchiveMissingError. Each file appears under its name only when complete;
// a failure (Error) keeps the files of the entries before it.
std::int32_t ExtractFilesFromArchiv(const std::string& sArchiv, const std::string& sDestDir,
                                    WindowServices& services);

}  // namespace ordnerpack
