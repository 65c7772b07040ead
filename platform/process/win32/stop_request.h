// SPDX-License-Identifier: GPL-3.0-or-later
// How the console's events become the stop signals of stop_signals.h.
#pragma once

namespace ordnerpack::win32 {

// SIGINT for Ctrl-C and Ctrl-Break, SIGTERM for closing the console,
// logging off and shutting down; 0 for an event that is no stop request.
int SignalOfConsoleEvent(unsigned long event);

// What the first stop request does: StopSignalReceived says
// `signal_number` from now on, and every wait for a pipe ends. False for a
// later request, which ends the program instead.
bool RequestStop(int signal_number);

// Waits until the pipe `stream` (a HANDLE) has something to read (data, its
// end, an error); false when a stop request came before or during the wait.
// Anything else than a pipe, and a pipe the system cannot look into (Wine's
// for a pipe of its host), is not waited for: the read itself waits.
bool WaitUntilReadable(void* stream);

}  // namespace ordnerpack::win32
