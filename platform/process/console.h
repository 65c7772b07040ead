// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line takes from the system and gives back: its arguments
// and the text it writes to its standard streams.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/process/standard_streams.h"

namespace ordnerpack {

// The arguments as the user typed them, in UTF-8, the program first: on
// POSIX `argv` itself; on Windows the command line read in UTF-16, with no
// wildcard expanded (a mask like *.txt is the program's to match).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Writes UTF-8 text to standard output, which is buffered, or to standard
// error, at once. A Windows console gets the text as its own characters;
// everywhere else the bytes go out as they are.
void WriteText(StandardStream stream, std::string_view text);
// Sends what is buffered for standard output on its way.
void FlushStandardOutput();
// Writes out what is buffered for standard output and closes it: false, with
// `error` set to the error number of the system, when a write failed (this
// one or an earlier one, even one that shows only at the close).
bool CloseStandardOutput(int& error);

}  // namespace ordnerpack
