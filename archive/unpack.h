// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "archive/progress.h"

namespace ordnerpack {

class InputFile;

// Writes every entry of the archive `sArchiv` as a file into `sDestDir` and
// returns the number of entries. A missing archive is raised as
// ArchiveMissingError ("Das Archiv existiert nicht!"). Each file appears
// under its name only when complete, also against signals and SIGKILL; a
// failure or a stop (Error) keeps the files of the entries before it.
std::int32_t ExtractFilesFromArchiv(const std::string& sArchiv, const std::string& sDestDir,
                                    Progress& progress);

// The same from an archive that is already open (standard input); `shown`
// names it in messages.
std::int32_t ExtractFilesFromInput(InputFile& archive, const std::string& shown,
                                   const std::string& sDestDir, Progress& progress);

}  // namespace ordnerpack
