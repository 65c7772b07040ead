// SPDX-License-Identifier: GPL-3.0-or-later
// How the console's events become the stop signals of stop_signals.h.
#pragma once

namespace ordnerpack::win32 {

// SIGINT for Ctrl-C and Ctrl-Break, SIGTERM for closing the console,
// logging off and shutting down; 0 for an event that is no stop request.
int SignalOfConsoleEvent(unsigned long event);

}  // namespace ordnerpack::win32
