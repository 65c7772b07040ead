// SPDX-License-Identifier: GPL-3.0-or-later
// Signals that end a run cleanly. SIGINT, SIGTERM and SIGHUP become a stop
// request: a running pack or unpack sees it at its next file or block and
// ends the way a cancel does, and the program then ends with the signal's own
// status. A second such signal ends the program at once, for a run that
// waits on something that never comes (a FIFO nobody reads); it first
// removes the named temporary files that are registered below, so that it
// leaves none behind. SIGXFSZ is
// ignored, so that a file size limit makes a write fail with EFBIG and the
// run fails with its usual message instead of dying.
#pragma once

namespace ordnerpack {

// Installs the handlers and ignores SIGXFSZ; call once, early in main.
void InstallStopSignals();

// The signal that asked to stop, or 0.
int StopSignalReceived();

// A descriptor that becomes readable when a stop signal arrives, for an event
// loop that must notice it while no run is going on; -1 when no pipe can be
// had. Made at the first call: a program that never asks keeps its two
// descriptors for its files.
int StopSignalNotifier();

// Waits until `fd` has something to read (data, its end, an error); false
// when a stop signal came before or during the wait. For the thread that
// takes the stop signals: the other threads of a run block them.
bool WaitUntilReadable(int fd);

// Registers the temporary file `name` in the folder `dir` (a descriptor that
// stays open until the file is forgotten) for removal by a second stop
// signal; returns its slot, or -1 when every slot is taken or the name is
// too long. Register before the file is created or linked, so that no
// moment is left uncovered.
int RegisterTemporaryFile(int dir, const char* name);
// The file of `slot` was renamed or removed (-1: nothing to do).
void ForgetTemporaryFile(int slot);

// Restores the default action of the received signal and raises it again, so
// that the parent sees the usual status; returns when no signal was received.
void RaiseStopSignalAgain();

}  // namespace ordnerpack
