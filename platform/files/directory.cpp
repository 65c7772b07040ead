// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/directory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/files/codepage.h"
#include "platform/files/error.h"
#include "platform/files/translate.h"

namespace ordnerpack {

const Directory& Directory::Current() {
  // AT_FDCWD is no descriptor: the handle never closes it.
  static const Directory current{FileHandle(AT_FDCWD)};
  return current;
}

Directory Directory::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    ThrowSystemError(
        // TRANSLATORS: %1 is the folder's quoted name.
        Format(Tr("Der Ordner %1 kann nicht geöffnet werden"), {Quoted(DisplayName(path))}), errno);
  }
  return Directory(FileHandle(fd));
}

Directory Directory::OpenDestination(const std::string& folder, const std::string& shown) {
  struct stat st {};
  if (::stat(shown.empty() ? "/" : shown.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    // TRANSLATORS: %1 is the destination folder's quoted name.
    throw Error(Format(Tr("Der Zielordner %1 ist kein Ordner."), {Quoted(DisplayName(shown))}));
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // TRANSLATORS: %1 is the destination folder's quoted name.
    throw Error(Format(Tr("Der Zielordner %1 existiert nicht."), {Quoted(DisplayName(shown))}));
  }
  if (fd < 0) {
    ThrowSystemError(
        // TRANSLATORS: %1 is the destination folder's quoted name.
        Format(Tr("Der Zielordner %1 kann nicht geöffnet werden"), {Quoted(DisplayName(shown))}),
        errno);
  }
  return Directory(FileHandle(fd));
}

void Directory::CreateDestination(const std::string& folder, const std::string& shown) {
  const std::string what = Format(
      // TRANSLATORS: %1 is the destination folder's quoted name.
      Tr("Der Zielordner %1 kann nicht angelegt werden"), {Quoted(DisplayName(shown))});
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
  return ::fstatat(handle_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace ordnerpack
