// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/directory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/files/codepage.h"
#include "platform/files/error.h"

namespace ordnerpack {

const Directory& Directory::Current() {
  // AT_FDCWD is no descriptor: the handle never closes it.
  static const Directory current{FileHandle(AT_FDCWD)};
  return current;
}

Directory Directory::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    ThrowSystemError("Der Ordner " + Quoted(DisplayName(path)) + " kann nicht geöffnet werden",
                     errno);
  }
  return Directory(FileHandle(fd));
}

Directory Directory::OpenDestination(const std::string& folder, const std::string& shown) {
  struct stat st {};
  if (::stat(shown.empty() ? "/" : shown.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    throw Error("Der Zielordner " + Quoted(DisplayName(shown)) + " ist kein Ordner.");
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    throw Error("Der Zielordner " + Quoted(DisplayName(shown)) + " existiert nicht.");
  }
  if (fd < 0) {
    ThrowSystemError("Der Zielordner " + Quoted(DisplayName(shown)) + " kann nicht geöffnet werden",
                     errno);
  }
  return Directory(FileHandle(fd));
}

}  // namespace ordnerpack
