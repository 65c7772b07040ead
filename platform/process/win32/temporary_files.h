// SPDX-License-Identifier: GPL-3.0-or-later
// The hidden temporary files in being, for a second stop request, which
// removes them before it ends the program (see stop_signals.h).
#pragma once

#include <string>

namespace ordnerpack::win32 {

// Registers the file at `long_path` (see LongPath); returns its slot for
// ForgetTemporaryFile. Register before the file is created.
int RegisterTemporaryPath(const std::wstring& long_path);

}  // namespace ordnerpack::win32
