// SPDX-License-Identifier: GPL-3.0-or-later
// child.h on Windows: CreateProcessW with the standard streams on files.
// What only POSIX has (users, limits, capabilities, namespaces) is refused;
// the tests that need it are built for POSIX only.
#include "tests/support/child.h"

// windows.h first: the other Windows headers build on it.
// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "tests/support/win32/wide.h"

namespace ordnerpack::testing {
namespace {

std::mutex g_mutex;
std::map<pid_t, HANDLE> g_children;

// One argument as CommandLineToArgvW and the C runtime read it back.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// The test's environment with the child's own language settings, sorted
// as the system keeps it.
std::wstring ChildEnvironment(const ChildOptions& options) {
  std::map<std::wstring, std::wstring> variables;
  wchar_t* block = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring text = entry;
    const std::size_t equals = text.find(L'=', 1);
    if (equals == std::wstring::npos) continue;
    const std::wstring name = text.substr(0, equals);
    if (name == L"LC_ALL" || name == L"LANGUAGE") continue;
    variables[name] = text.substr(equals + 1);
  }
  ::FreeEnvironmentStringsW(block);
  variables[L"LC_ALL"] = Wide(options.locale);
  if (!options.language.empty()) variables[L"LANGUAGE"] = Wide(options.language);
  std::wstring environment;
  for (const auto& [name, value] : variables) {
    if (name == L"LC_ALL" && value.empty()) continue;  // an empty locale: unset
    environment += name + L"=" + value;
    environment += L'\0';
  }
  environment += L'\0';
  return environment;
}

// The stream at `path`, inheritable; none for an empty path (a closed
// stream); "/dev/null" is NUL.
HANDLE OpenStream(const std::string& path, bool write) {
  if (path.empty()) return nullptr;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const std::wstring file = path == "/dev/null" ? L"NUL" : Wide(path);
  const HANDLE handle =
      ::CreateFileW(file.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                    write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  return handle;
}

}  // namespace

pid_t StartChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  if (options.file_size_limit || options.user || options.open_files_limit ||
      !options.dropped_capabilities.empty() || options.without_proc) {
    throw std::logic_error("a POSIX child option on Windows");
  }
  std::wstring command_line;
  for (const auto& argument : argv) {
    if (!command_line.empty()) command_line += L' ';
    command_line += Quoted(Wide(argument));
  }
  std::wstring environment = ChildEnvironment(options);
  const HANDLE streams[3] = {OpenStream(options.stdin_path, false),
                             OpenStream(options.stdout_path, true),
                             OpenStream(options.stderr_path, true)};
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = streams[0];
  startup.hStdOutput = streams[1];
  startup.hStdError = streams[2];
  PROCESS_INFORMATION process{};
  const std::wstring folder = Wide(options.working_folder);
  // Under Wine on a busy machine a start now and then fails for a moment
  // (the wine server is slow to answer); a few tries tell that from a
  // program that cannot be started at all.
  BOOL started = FALSE;
  DWORD error = 0;
  for (int attempt = 0; attempt < 3 && started == 0; ++attempt) {
    if (attempt > 0) ::Sleep(200);
    started = ::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                               CREATE_UNICODE_ENVIRONMENT, environment.data(),
                               folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    if (started == 0) error = ::GetLastError();
  }
  for (const HANDLE stream : streams) {
    if (stream != nullptr) ::CloseHandle(stream);
  }
  if (started == 0) {
    throw std::runtime_error("cannot start " + argv.at(0) + " (error " + std::to_string(error) +
                             ")");
  }
  ::CloseHandle(process.hThread);
  const auto pid = static_cast<pid_t>(process.dwProcessId);
  const std::lock_guard<std::mutex> lock(g_mutex);
  g_children[pid] = process.hProcess;
  return pid;
}

ChildEnd WaitChild(pid_t pid) {
  HANDLE process = nullptr;
  {
    const std::lock_guard<std::mutex> lock(g_mutex);
    const auto found = g_children.find(pid);
    if (found == g_children.end()) return ChildEnd{};
    process = found->second;
    g_children.erase(found);
  }
  ChildEnd end;
  DWORD code = 0;
  if (::WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 &&
      ::GetExitCodeProcess(process, &code) != 0) {
    end.exit_code = static_cast<int>(code);
  }
  PROCESS_MEMORY_COUNTERS memory{};
  if (::GetProcessMemoryInfo(process, &memory, sizeof memory) != 0) {
    end.peak_rss_kib = static_cast<long>(memory.PeakWorkingSetSize / 1024);
  }
  ::CloseHandle(process);
  return end;
}

std::vector<std::string> OpenFilesOf(pid_t /*pid*/) { return {}; }

}  // namespace ordnerpack::testing
