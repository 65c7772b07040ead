// SPDX-License-Identifier: GPL-3.0-or-later
// The three commands of ordnerpack-cli; each returns the exit status and
// throws for a failure (Error) or a wrong call (UsageError).
#pragma once

#include "cli/options.h"

namespace ordnerpack::cli {

// pack ORDNER ARCHIV
int Pack(const Options& options);
// unpack ARCHIV ORDNER [NAME|MASKE]...
int Unpack(const Options& options);
// list ARCHIV [NAME|MASKE]...
int List(const Options& options);

}  // namespace ordnerpack::cli
