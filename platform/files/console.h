// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line takes from the system: its arguments, what its
// standard streams are, the text it writes to them, and a cheap clock for
// redrawing a progress line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ordnerpack {

enum class StandardStream { kInput, kOutput, kError };

// The arguments as the user typed them, in UTF-8, the program first: on
// POSIX `argv` itself; on Windows the command line read in UTF-16, with no
// wildcard expanded (a mask like *.txt is the program's to match).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Whether the stream is a terminal (a console on Windows).
bool IsTerminal(StandardStream stream);
// Whether the stream is a pipe or a socket: another program is at its end.
bool IsPipe(StandardStream stream);
// Whether `path` names a pipe (a FIFO; a named pipe on Windows).
bool PathIsPipe(const std::string& path);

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

// Monotonic time in nanoseconds, coarse (a few milliseconds) and cheap
// enough to read after every small file.
std::int64_t CoarseNow();

}  // namespace ordnerpack
