// SPDX-License-Identifier: GPL-3.0-or-later
// Standard streams on Windows: a program started without one has no handle
// for it. No file the program opens can take its place, for the program
// reads and writes its files through handles of their own; the C runtime's
// streams are set to binary, so that nothing it might write is translated.
#include "platform/files/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/files/win32/long_path.h"
#include "platform/files/win32/native.h"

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

bool PathIsStandardStream(const std::string& path, StandardStream stream) {
  const HANDLE handle = win32::StandardHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      ::GetFileType(handle) != FILE_TYPE_DISK) {
    return false;
  }
  const HANDLE file = ::CreateFileW(win32::LongPath(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::optional<FileId> id = win32::IdentityOf(file);
  ::CloseHandle(file);
  return id && id == win32::IdentityOf(handle);
}

}  // namespace ordnerpack
