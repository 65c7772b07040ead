// SPDX-License-Identifier: GPL-3.0-or-later
// Stop requests on Windows come from the console: Ctrl-C and Ctrl-Break
// stand for SIGINT, closing the console window, logging off and shutting
// down for SIGTERM. The system calls the handler on a thread of its own; a
// run sees the request at its next file or block and ends the way a cancel
// does, and the program then ends with the status a shell gives for the
// signal (128 + its number). A read of a pipe that waits for its writer
// ends at the request. A second request removes the hidden temporary
// files and ends the program at once.
#include "platform/process/stop_signals.h"

#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/process/win32/stop_request.h"
#include "platform/process/win32/temporary_files.h"

namespace ordnerpack {
namespace {

volatile LONG g_received = 0;
// Set by the first stop request: a wait for a pipe ends at once.
HANDLE g_stopped = nullptr;

// The hidden temporary files in being. The handler runs on a thread of its
// own, so it may take the lock.
std::mutex g_temporary_mutex;
std::vector<std::wstring>& TemporaryFiles() {
  static std::vector<std::wstring> files;
  return files;
}

void RemoveTemporaryFiles() {
  const std::lock_guard<std::mutex> lock(g_temporary_mutex);
  // Files still open were created with leave to delete: they go once the
  // program's handles close.
  for (const std::wstring& path : TemporaryFiles()) {
    if (!path.empty()) ::DeleteFileW(path.c_str());
  }
}

[[noreturn]] void EndWithStatusOf(int signal_number) {
  // As a shell reports a program a signal ended; nothing more is written.
  ::ExitProcess(static_cast<UINT>(128 + signal_number));
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int signal_number = win32::SignalOfConsoleEvent(event);
  if (signal_number == 0) return FALSE;
  if (!win32::RequestStop(signal_number)) {
    RemoveTemporaryFiles();
    EndWithStatusOf(static_cast<int>(g_received));
  }
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // The system ends the program once this returns from a closing console:
  // it waits here while the run cleans up and the program ends, which the
  // system allows for a few seconds.
  ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

namespace win32 {

int SignalOfConsoleEvent(unsigned long event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return SIGINT;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return SIGTERM;
    default:
      return 0;
  }
}

bool RequestStop(int signal_number) {
  if (::InterlockedCompareExchange(&g_received, signal_number, 0) != 0) return false;
  if (g_stopped != nullptr) ::SetEvent(g_stopped);
  return true;
}

bool WaitUntilReadable(void* stream) {
  // A pipe cannot be waited for as such; it is looked at every few
  // milliseconds while it is empty.
  constexpr DWORD kLookEvery = 10;  // ms
  const HANDLE pipe = stream;
  if (::GetFileType(pipe) != FILE_TYPE_PIPE) return StopSignalReceived() == 0;
  for (;;) {
    if (StopSignalReceived() != 0) return false;
    DWORD available = 0;
    if (::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) == 0 || available > 0) {
      return true;
    }
    if (g_stopped != nullptr) {
      ::WaitForSingleObject(g_stopped, kLookEvery);
    } else {
      ::Sleep(kLookEvery);
    }
  }
}

int RegisterTemporaryPath(const std::wstring& long_path) {
  const std::lock_guard<std::mutex> lock(g_temporary_mutex);
  std::vector<std::wstring>& files = TemporaryFiles();
  for (std::size_t slot = 0; slot < files.size(); ++slot) {
    if (files[slot].empty()) {
      files[slot] = long_path;
      return static_cast<int>(slot);
    }
  }
  files.push_back(long_path);
  return static_cast<int>(files.size() - 1);
}

}  // namespace win32

void InstallStopSignals() {
  g_stopped = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int StopSignalReceived() { return static_cast<int>(g_received); }

int StopSignalNotifier() { return -1; }

// Files are registered by their path (win32::RegisterTemporaryPath).
int RegisterTemporaryFile(int /*dir*/, const char* /*name*/) { return -1; }

void ForgetTemporaryFile(int slot) {
  if (slot < 0) return;
  const std::lock_guard<std::mutex> lock(g_temporary_mutex);
  std::vector<std::wstring>& files = TemporaryFiles();
  if (static_cast<std::size_t>(slot) < files.size()) files[static_cast<std::size_t>(slot)].clear();
}

void RaiseStopSignalAgain() {
  const int signal_number = StopSignalReceived();
  if (signal_number != 0) EndWithStatusOf(signal_number);
}

// A descriptor of the C runtime, as POSIX code names a stream.
bool WaitUntilReadable(int fd) {
  const intptr_t handle = ::_get_osfhandle(fd);
  return win32::WaitUntilReadable(
      reinterpret_cast<void*>(handle));  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace ordnerpack
