// SPDX-License-Identifier: GPL-3.0-or-later
// cpu-time LOG COMMAND [ARG]...: runs COMMAND, waits for it and appends one
// line "USER SYSTEM WALL" to LOG: the CPU seconds the command used, from the
// kernel's accounting of the child (all its threads, in microseconds), and
// the seconds from starting it to its end on the monotonic clock.
// Exits with the command's status (128 + the signal that ended it).
// hyperfine exports only the mean CPU time of its runs; the benchmark scripts
// run each command under this wrapper and take the median of these lines.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double Seconds(const timespec& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: cpu-time LOG COMMAND [ARG]...\n");
    return 2;
  }
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = ::fork();
  if (child < 0) {
    std::perror("fork");
    return 1;
  }
  if (child == 0) {
    ::execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return 1;
    }
  }
  timespec end{};
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  char line[96];
  const int length = std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", Seconds(usage.ru_utime),
                                   Seconds(usage.ru_stime), Seconds(end) - Seconds(start));
  const int log = ::open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // One write with O_APPEND: the line lands whole even beside other writers.
  if (log < 0 || ::write(log, line, static_cast<std::size_t>(length)) != length) {
    std::perror(argv[1]);
    return 1;
  }
  ::close(log);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
