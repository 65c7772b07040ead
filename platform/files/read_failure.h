// SPDX-License-Identifier: GPL-3.0-or-later
// The messages of a read that fails, the same on every system; for the file
// services' own sources.
#pragma once

#include <string>

namespace ordnerpack {

// "Die Datei »a.txt« kann nicht gelesen werden": `noun` (an untranslated
// text of the catalog) and the quoted, escaped `shown`.
std::string ReadFailedText(const char* noun, const std::string& shown);

// A file that ends before the bytes it was to give.
[[noreturn]] void ThrowShortRead(const std::string& read_failed);
// A wait for a stream that a stop signal ended: the run stops.
[[noreturn]] void ThrowStopped();

}  // namespace ordnerpack
