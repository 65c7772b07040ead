// SPDX-License-Identifier: GPL-3.0-or-later
// Standard input, output and error that the caller closed. A closed one is
// taken by a placeholder open in the wrong direction, so that no file or pipe
// the program opens later becomes descriptor 0, 1 or 2 (a stray printf would
// write into it), and every use of the closed stream fails.
#pragma once

namespace ordnerpack {

// Call first in main, before anything opens a descriptor.
void TakeClosedStandardDescriptors();

// Whether descriptor `fd` (0, 1 or 2) was closed when the program started.
bool StandardStreamWasClosed(int fd);

}  // namespace ordnerpack
