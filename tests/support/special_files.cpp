// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/special_files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace ordnerpack::testing {

// Binds a Unix socket to the path and closes it again; the file that bind creates stays until it
// is removed.
void MakeSocketFile(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies one byte less than fits, so the zeroed structure keeps its ending NUL.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  ::close(fd);
}

}  // namespace ordnerpack::testing
