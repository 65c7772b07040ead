// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "archive/progress.h"

namespace ordnerpack {

class OutputFile;

// Packs every plain file of `sPath` whose name matches `sPattern` into a new
// archive at `sArchiv` and returns the number of files packed. The folder is
// listed and every name checked before the archive is touched. A file at
// `sArchiv` is replaced only when the new archive is complete; on any failure
// or stop (an Error is thrown) it is left as it was. What sits at `sArchiv`
// decides the rest: see OutputFile::ForArchive.
std::int32_t SaveFilesToArchiv(const std::string& sPath, const std::string& sArchiv,
                               const std::string& sPattern, Progress& progress);

// The same into an archive that is already open (standard output). The
// archive is committed here once it is complete (for a stream: closed, a late
// write error reported); on a failure it is left uncommitted. The caller does
// not commit it again.
std::int32_t SaveFilesToOutput(const std::string& sPath, OutputFile& archive,
                               const std::string& sPattern, Progress& progress);

}  // namespace ordnerpack
