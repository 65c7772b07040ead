// SPDX-License-Identifier: GPL-3.0-or-later
// Standard input, output and error that the caller closed. A closed one is
// taken by a placeholder open in the wrong direction, so that no file or pipe
// the program opens later becomes descriptor 0, 1 or 2 (a stray printf would
// write into it), and every use of the closed stream fails.
#pragma once

namespace ordnerpack {

// The three standard streams, by their descriptor numbers.
enum StandardStream : int { kStandardInput = 0, kStandardOutput = 1, kStandardError = 2 };

// Call first in main, before anything opens a descriptor.
void TakeClosedStandardDescriptors();

// Whether descriptor `fd` (0, 1 or 2) was closed when the program started.
bool StandardStreamWasClosed(int fd);

// Whether the stream is a terminal.
bool StandardStreamIsTerminal(StandardStream stream);
// Whether the stream is a pipe (a FIFO or a socket): another program is at
// its other end.
bool StandardStreamIsPipe(StandardStream stream);

}  // namespace ordnerpack
