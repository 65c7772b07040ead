// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/console.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace ordnerpack {
namespace {

// Maps the three standard streams to POSIX calls: the queries go through the descriptor found
// here, while writing, flushing and closing use the buffered stdio streams. CloseStandardOutput
// comes last, since nothing may be written to stdout after it.
int DescriptorOf(StandardStream stream) {
  switch (stream) {
    case StandardStream::kInput:
      return STDIN_FILENO;
    case StandardStream::kOutput:
      return STDOUT_FILENO;
    case StandardStream::kError:
      break;
  }
  return STDERR_FILENO;
}

bool IsPipe(const struct stat& st) { return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode); }

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

bool IsTerminal(StandardStream stream) { return ::isatty(DescriptorOf(stream)) == 1; }

bool IsPipe(StandardStream stream) {
  struct stat st {};
  return ::fstat(DescriptorOf(stream), &st) == 0 && IsPipe(st);
}

bool PathIsPipe(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a FIFO counts too; nothing is opened, so this cannot block.
  return ::stat(path.c_str(), &st) == 0 && IsPipe(st);
}

void WriteText(StandardStream stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream == StandardStream::kOutput ? stdout : stderr);
}

void FlushStandardOutput() { std::fflush(stdout); }

bool CloseStandardOutput(int& error) {
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  // Saved before fclose, which may set errno itself.
  const int err = errno;
  // fclose stands first in the condition so that it runs even after a failed flush.
  if (std::fclose(stdout) != 0 || failed) {
    error = failed ? err : errno;
    return false;
  }
  return true;
}

// The coarse monotonic clock is read from memory the kernel maps into the
// process, without a system call.
std::int64_t CoarseNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  // Widened before multiplying: 2 s and 5 ns give 2000000005.
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace ordnerpack
