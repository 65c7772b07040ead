// SPDX-License-Identifier: GPL-3.0-or-later
// The command line on Windows: arguments read from the command line in
// UTF-16, text to a console as its own characters (WriteConsoleW) and to
// anything else as UTF-8 bytes, standard output buffered by the program
// itself, so that its failures are the system's error codes.
#include "platform/process/console.h"

// windows.h first: the other Windows headers build on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <mutex>

#include "platform/process/win32/standard_handles.h"
#include "platform/text/win32/utf16.h"

// The C runtime would expand wildcards in the arguments it hands to main;
// the program takes its arguments from the command line as typed.
extern "C" {
int _dowildcard = 0;  // NOLINT: the name the C runtime looks for
}

namespace ordnerpack {
namespace {

constexpr std::size_t kOutputBuffer = std::size_t{64} * 1024;
// WriteConsoleW is given at most this many characters at a time.
constexpr std::size_t kConsoleChunk = std::size_t{8} * 1024;

// Writes all bytes; returns 0 or the error code.
DWORD WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (::WriteFile(handle, bytes.data(),
                    static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30)), &written,
                    nullptr) == 0) {
      return ::GetLastError();
    }
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(written);
  }
  return 0;
}

DWORD WriteToConsole(HANDLE console, std::string_view utf8) {
  const std::wstring wide = win32::ToWide(utf8);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(rest.size(), kConsoleChunk));
    if (::WriteConsoleW(console, rest.data(), chunk, &written, nullptr) == 0) {
      return ::GetLastError();
    }
    if (written == 0) return ERROR_WRITE_FAULT;
    rest.remove_prefix(written);
  }
  return 0;
}

// Standard output: text gathers here until it is flushed; the first
// failure is kept for the close, and nothing more is written after it.
struct Output {
  std::mutex mutex;
  std::string pending;
  DWORD failure = 0;
  bool closed = false;
};

Output& TheOutput() {
  static Output output;
  return output;
}

void WritePending(Output& output) {
  if (output.pending.empty()) return;
  if (output.failure == 0 && !output.closed) {
    output.failure = WriteAll(win32::StandardHandle(kStandardOutput), output.pending);
  }
  output.pending.clear();
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(win32::ToUtf8(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

void WriteText(StandardStream stream, std::string_view text) {
  const HANDLE handle = win32::StandardHandle(stream);
  if (stream != kStandardOutput) {
    if (win32::IsConsole(handle)) {
      WriteToConsole(handle, text);
    } else if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
      WriteAll(handle, text);
    }
    return;
  }
  Output& output = TheOutput();
  const std::lock_guard<std::mutex> lock(output.mutex);
  if (win32::IsConsole(handle)) {
    WritePending(output);
    if (output.failure == 0) output.failure = WriteToConsole(handle, text);
    return;
  }
  output.pending.append(text);
  if (output.pending.size() >= kOutputBuffer) WritePending(output);
}

void FlushStandardOutput() {
  Output& output = TheOutput();
  const std::lock_guard<std::mutex> lock(output.mutex);
  WritePending(output);
}

bool CloseStandardOutput(int& error) {
  Output& output = TheOutput();
  const std::lock_guard<std::mutex> lock(output.mutex);
  WritePending(output);
  const HANDLE handle = win32::StandardHandle(kStandardOutput);
  if (output.failure == 0 && !output.closed) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
      // Nothing was written, so nothing failed.
    } else if (::CloseHandle(handle) == 0) {
      output.failure = ::GetLastError();
    }
  }
  output.closed = true;
  error = static_cast<int>(output.failure);
  return output.failure == 0;
}

}  // namespace ordnerpack
