// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/child.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace ordnerpack::testing {
namespace {

void Redirect(const std::string& path, int target, int flags) {
  if (path.empty()) {
    ::close(target);
    return;
  }
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) ::_exit(126);
  ::dup2(fd, target);
  ::close(fd);
}

// The test's environment with the child's own language settings.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("LC_ALL=", 0) == 0 || entry.rfind("LANGUAGE=", 0) == 0) continue;
    environment.push_back(entry);
  }
  environment.push_back("LC_ALL=" + options.locale);
  if (!options.language.empty()) environment.push_back("LANGUAGE=" + options.language);
  return environment;
}

// Removes the capabilities from the bounding and the inheritable set, so
// that even root does not regain them at exec.
void DropCapabilities(const std::vector<int>& capabilities) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) ::_exit(126);
  for (const int cap : capabilities) {
    if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) ::_exit(126);
    data[cap / 32].inheritable &= ~(1U << (cap % 32));
  }
  if (::syscall(SYS_capset, &header, data) != 0) ::_exit(126);
}

// /proc/self/fd closed to the child, as on a host without /proc: an empty
// folder nobody may search over it, in a mount namespace of the child's own.
// (An empty /proc would also blind a sanitizer build, which reads it.)
void HideProcFd() {
  const std::string fd_folder = "/proc/" + std::to_string(::getpid()) + "/fd";
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", fd_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
              "size=4k,mode=000") != 0) {
    ::_exit(kNoPrivateMounts);
  }
}

}  // namespace

pid_t StartChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Built before fork: the child only execs.
  const std::vector<std::string> environment = ChildEnvironment(options);
  std::vector<char*> env;
  env.reserve(environment.size() + 1);
  for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The child: default dispositions and an empty signal mask, whatever the
  // test process has set for itself.
  for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (options.file_size_limit) {
    rlimit limit{*options.file_size_limit, *options.file_size_limit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.open_files_limit) {
    rlimit limit{*options.open_files_limit, *options.open_files_limit};
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  if (options.process_limit) {
    rlimit limit{*options.process_limit, *options.process_limit};
    ::setrlimit(RLIMIT_NPROC, &limit);
  }
  if (options.without_proc) HideProcFd();
  if (!options.working_folder.empty() && ::chdir(options.working_folder.c_str()) != 0) ::_exit(126);
  Redirect(options.stdin_path, STDIN_FILENO, O_RDONLY);
  Redirect(options.stdout_path, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
  Redirect(options.stderr_path, STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
  // Only the three streams: what the test runner left open (a build tool's
  // pipes) would take descriptors from a run under a low open-file limit.
  const int kept = options.kept_descriptor;
  if (kept > 2) {
    if (kept > 3) ::close_range(3, static_cast<unsigned>(kept) - 1, 0);
    ::close_range(static_cast<unsigned>(kept) + 1, ~0U, 0);
  } else {
    ::close_range(3, ~0U, 0);
  }
  std::vector<int> dropped = options.dropped_capabilities;
  if (options.without_proc) {
    // Root would search the closed folder all the same.
    dropped.insert(dropped.end(), {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH});
  }
  if (!dropped.empty()) DropCapabilities(dropped);
  // After the streams are open: the files of the test need not be the user's.
  if (options.user && (::setgid(*options.user) != 0 || ::setuid(*options.user) != 0)) ::_exit(126);
  ::execve(args[0], args.data(), env.data());
  ::_exit(127);
}

ChildEnd WaitChild(pid_t pid) {
  int status = 0;
  rusage usage{};
  ChildEnd end;
  if (::wait4(pid, &status, 0, &usage) != pid) return end;
  if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  end.peak_rss_kib = usage.ru_maxrss;
  return end;
}

std::vector<std::string> OpenFilesOf(pid_t pid) {
  std::vector<std::string> files;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return files;
  while (const dirent* entry = ::readdir(dir)) {
    char target[4096];
    const std::string link = folder + "/" + entry->d_name;
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0) files.emplace_back(target, static_cast<std::size_t>(n));
  }
  ::closedir(dir);
  return files;
}

}  // namespace ordnerpack::testing
