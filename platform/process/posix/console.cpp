// SPDX-License-Identifier: GPL-3.0-or-later
// The command line on POSIX: the arguments as main got them, text through
// the C library's streams.
#include "platform/process/console.h"

#include <cerrno>
#include <cstdio>

namespace ordnerpack {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void WriteText(StandardStream stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream == kStandardOutput ? stdout : stderr);
}

void FlushStandardOutput() { std::fflush(stdout); }

bool CloseStandardOutput(int& error) {
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  const int err = errno;
  if (std::fclose(stdout) != 0 || failed) {
    error = failed ? err : errno;
    return false;
  }
  return true;
}

}  // namespace ordnerpack
