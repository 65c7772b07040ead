// SPDX-License-Identifier: GPL-3.0-or-later
// Standard streams on Windows: a program started without one has no handle
// for it. No file the program opens can take its place, for the program
// reads and writes its files through handles of their own; the C runtime's
// streams are set to binary, so that nothing it might write is translated.
#include "platform/process/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/process/win32/standard_handles.h"

namespace ordnerpack {
namespace {

bool g_closed[3] = {false, false, false};

}  // namespace

void TakeClosedStandardDescriptors() {
  const DWORD kinds[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int fd = 0; fd <= 2; ++fd) {
    const HANDLE handle = ::GetStdHandle(kinds[fd]);
    g_closed[fd] = handle == nullptr || handle == INVALID_HANDLE_VALUE;
    if (!g_closed[fd]) ::_setmode(fd, _O_BINARY);
  }
}

bool StandardStreamWasClosed(int fd) { return fd >= 0 && fd <= 2 && g_closed[fd]; }

bool StandardStreamIsTerminal(StandardStream stream) {
  return win32::IsConsole(win32::StandardHandle(stream));
}

bool StandardStreamIsPipe(StandardStream stream) {
  const HANDLE handle = win32::StandardHandle(stream);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetFileType(handle) == FILE_TYPE_PIPE;
}

}  // namespace ordnerpack
