// SPDX-License-Identifier: GPL-3.0-or-later
// The handles of the standard streams on Windows, for the sources that write
// to them or ask what they are.
#pragma once

#include <windows.h>

#include "platform/process/standard_streams.h"

namespace ordnerpack::win32 {

// The handle of a standard stream; null or invalid where it has none.
inline HANDLE StandardHandle(StandardStream stream) {
  switch (stream) {
    case kStandardInput:
      return ::GetStdHandle(STD_INPUT_HANDLE);
    case kStandardOutput:
      return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case kStandardError:
      break;
  }
  return ::GetStdHandle(STD_ERROR_HANDLE);
}

// Whether `handle` is a console, where text is written as characters.
inline bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace ordnerpack::win32
