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

void Directory::CreateDestination(const std::string& folder, const std::string& shown) {
  const std::string what =
      "Der Zielordner " + Quoted(DisplayName(shown)) + " kann nicht angelegt werden";
  // Each prefix that ends before a separator, then the whole path.
  for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      ThrowSystemError(what, errno);
    }
    if (end == std::string::npos) break;
  }
  // A file in the way says so when the folder is opened.
}

bool Directory::Holds(const std::string& name) const {
  struct stat st {};
  // What cannot be looked at counts as there: it is left alone.
  return ::fstatat(handle_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

}  // namespace ordnerpack
