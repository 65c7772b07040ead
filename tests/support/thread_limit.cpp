// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/thread_limit.h"

#include <linux/capability.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace ordnerpack::testing {
namespace {

// Runs a function in a forked child that can start only a given number of threads, and brings its
// text back through a pipe. The child limits itself, changes its real user, gives up two
// capabilities and counts the threads it can really start before it calls the function. The parent
// reads the pipe to its end and then takes the exit status, where this value tells a failed setup
// from a finished run.
constexpr int kNotSetUp = 3;

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

// Clears the capabilities that let a process pass over RLIMIT_NPROC.
bool DropLimitCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (const int cap : {CAP_SYS_RESOURCE, CAP_SYS_ADMIN}) {
    // Version 3 spreads the capabilities over two 32-bit words: CAP_SYS_ADMIN is 21, so word 0,
    // bit 21. With the permitted bit gone too, the effective one cannot be raised again.
    data[cap / 32].effective &= ~(1U << (cap % 32));
    data[cap / 32].permitted &= ~(1U << (cap % 32));
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

// How many threads the system starts beside this one, up to `most` + 1,
// each kept waiting until all are counted.
unsigned ThreadsAllowed(unsigned most) {
  int hold[2];
  // A failed pipe gives a count that the caller's comparison with `most` rejects.
  if (::pipe(hold) != 0) return most + 1;
  std::vector<pthread_t> threads;
  for (unsigned i = 0; i <= most; ++i) {
    pthread_t thread;
    const auto wait = [](void* fd) -> void* {
      char byte;
      [[maybe_unused]] const ssize_t n = ::read(*static_cast<int*>(fd), &byte, 1);
      return nullptr;
    };
    if (::pthread_create(&thread, nullptr, wait, &hold[0]) != 0) break;
    threads.push_back(thread);
  }
  ::close(hold[1]);
  // With the write end closed, each waiting read sees the end of the pipe and its thread returns.
  // hold[0] stays open until the joins are done, as the threads read from it.
  for (const pthread_t thread : threads) ::pthread_join(thread, nullptr);
  ::close(hold[0]);
  // A joined thread counts against the limit until the system has let go of
  // it, which is when it leaves /proc/self/task.
  for (int i = 0; i < 400 && ThreadsOfThisProcess() > 1; ++i) ::usleep(5000);
  return static_cast<unsigned>(threads.size());
}

void Send(int fd, const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

}  // namespace

int ThreadsOfThisProcess() {
  int count = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
    ++count;
  }
  return count;
}

bool ThreadsSettleAt(int before) {
  const int most = before + (kThreadSanitizer ? 1 : 0);
  for (int i = 0; i < 400; ++i) {
    if (ThreadsOfThisProcess() <= most) return true;
    ::usleep(5000);
  }
  return false;
}

std::optional<std::string> WithThreadLimit(unsigned threads,
                                           const std::function<std::string()>& body,
                                           std::string& why_not) {
  if (kThreadSanitizer) {
    why_not = "ThreadSanitizer starts a thread of its own, which a limit of threads refuses";
    return std::nullopt;
  }
  if (::geteuid() != 0) {
    why_not = "only root can limit the threads of a user of its own";
    return std::nullopt;
  }
  int channel[2];
  if (::pipe(channel) != 0) {
    why_not = "no pipe";
    return std::nullopt;
  }
  const auto user = static_cast<uid_t>(2000000000U + static_cast<unsigned>(::getpid() % 1000000));
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(channel[0]);
    // One more for the child's own thread: with threads = 2 the limit is 3, so the trial starts 2
    // and is refused the third. This comes before the capabilities go, as raising a hard limit
    // needs CAP_SYS_RESOURCE.
    const rlimit limit{threads + 1, threads + 1};
    if (::setrlimit(RLIMIT_NPROC, &limit) != 0 || ::setresuid(user, 0, 0) != 0 ||
        !DropLimitCapabilities() || ThreadsAllowed(threads) != threads) {
      ::_exit(kNotSetUp);
    }
    Send(channel[1], body());
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string text;
  char buffer[4096];
  // The end comes only once the parent's own write end is closed. Reading goes before waitpid,
  // since a child with more text than the pipe holds would block in write and never exit.
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return "the child was lost";
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNotSetUp) {
    why_not = "the threads of a user of this test's own cannot be limited here";
    return std::nullopt;
  }
  if (WIFSIGNALED(status)) return "the child ended by signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "the child exited with " + std::to_string(WEXITSTATUS(status));
  }
  return text;
}

}  // namespace ordnerpack::testing
