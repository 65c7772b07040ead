// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of this system's file names, which need no look at any file:
// how folders are separated, which names it takes as files, and which names
// it tells apart.
#pragma once

#include <string>

namespace ordnerpack {

// Whether "\" separates folders here, as "/" does (Windows), rather than
// being a character that a name may hold (POSIX).
bool BackslashSeparatesFolders();

// Whether this system takes `name` (UTF-8, a bare name without a folder
// part) as a file of its folder. Always on POSIX. Windows takes other names
// as something else: the devices CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0
// to COM9 and LPT0 to LPT9 (also with ¹, ² or ³) with or without an
// extension and in any case, a name ending in a dot or a space (which it
// drops), and names with < > : " | ? * or the controls 1 to 31.
bool IsPlainFileNameHere(const std::string& name);

// The form in which this system's folders tell names apart: the name itself
// where case counts (POSIX), an upper-case form where it does not (Windows),
// so that two names with the same key are one file.
std::string FileNameKey(const std::string& name);

}  // namespace ordnerpack
