// SPDX-License-Identifier: GPL-3.0-or-later
// The window thread's messages: the program's loop, the turns a running
// pack or unpack gives the window, and the wait pointer.
#pragma once

#include "platform/ui/win32/windows_api.h"

namespace ordnerpack::win32 {

// Hands one message to its window; Tab, the arrow keys, Enter and Esc go
// through the dialog manager of its top-level window first.
void DispatchOne(MSG& message);

// Gets and hands on messages until WM_QUIT; returns its exit code.
int RunMessageLoop();

// Lets the windows process their pending messages, then returns. A WM_QUIT
// met on the way is posted again for the outer loop.
void PumpMessages();

// The hourglass pointer over the program's windows, and back to the
// default; a window asks WaitPointerShown() in its WM_SETCURSOR.
void SetWaitPointer();
void SetDefaultPointer();
bool WaitPointerShown();

}  // namespace ordnerpack::win32
