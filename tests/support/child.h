// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a program as a child process whose signal dispositions are the
// defaults, with its standard streams on files and no other descriptor open,
// and reports how it ended.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace ordnerpack::testing {

struct ChildOptions {
  // An empty path leaves that stream closed.
  std::string stdin_path = "/dev/null";
  std::string stdout_path = "/dev/null";
  std::string stderr_path = "/dev/null";
  std::optional<unsigned long> file_size_limit;   // RLIMIT_FSIZE in bytes
  std::string working_folder;                     // empty: the test's own
  std::optional<unsigned> user;                   // run as this user and group
  std::optional<unsigned long> open_files_limit;  // RLIMIT_NOFILE
  std::vector<int> dropped_capabilities;          // CAP_FOWNER, ...: gone for good
  // RLIMIT_NPROC, set before the switch to `user`: processes and threads of
  // that user (root is not held to it).
  std::optional<unsigned long> process_limit;
  // Without /proc/self/fd, as on a host without /proc: in a mount namespace
  // of its own, with a closed empty folder over it and without the
  // capabilities that pass over closed folders; the child exits with
  // kNoPrivateMounts where it cannot have a namespace.
  bool without_proc = false;
  // The child's language: LC_ALL, and LANGUAGE (empty: unset). Whatever the
  // test's own environment says, the program speaks German by default.
  std::string locale = "C.UTF-8";
  std::string language;
  // A descriptor of the test that the child keeps under the same number,
  // beside its three streams (-1: none).
  int kept_descriptor = -1;
};

constexpr int kNoPrivateMounts = 125;

struct ChildEnd {
  int exit_code = -1;  // when it exited
  int signal = 0;      // when a signal ended it
  long peak_rss_kib = 0;
};

// The start of a shell command line that runs its program in `locale`, with
// LANGUAGE unset, as StartChild does.
inline std::string InLocale(const std::string& locale = "C.UTF-8") {
  return "env -u LANGUAGE LC_ALL=" + locale + " ";
}

pid_t StartChild(const std::vector<std::string>& argv, const ChildOptions& options);
ChildEnd WaitChild(pid_t pid);

// The paths of the files the child has open, as /proc shows them.
std::vector<std::string> OpenFilesOf(pid_t pid);

}  // namespace ordnerpack::testing
