// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ordnerpack {
namespace {

bool g_closed[3] = {false, false, false};

// /dev/null for writing where input is read, for reading where output is
// written; "/" where there is no /dev/null (a bare chroot).
int OpenPlaceholder(int fd) {
  const int placeholder = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY));
  if (placeholder >= 0) return placeholder;
  return ::open("/", O_RDONLY | O_DIRECTORY);
}

}  // namespace

void TakeClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    g_closed[fd] = true;
    // The lowest free descriptor is this one, as the ones below are taken.
    const int placeholder = OpenPlaceholder(fd);
    if (placeholder >= 0 && placeholder != fd) {
      ::dup2(placeholder, fd);
      ::close(placeholder);
    }
  }
}

bool StandardStreamWasClosed(int fd) { return fd >= 0 && fd <= 2 && g_closed[fd]; }

bool StandardStreamIsTerminal(StandardStream stream) { return ::isatty(stream) == 1; }

bool StandardStreamIsPipe(StandardStream stream) {
  struct stat st {};
  return ::fstat(stream, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

}  // namespace ordnerpack
