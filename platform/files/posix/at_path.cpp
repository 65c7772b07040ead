// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/at_path.h"

#include <sys/stat.h>

#include <cerrno>

namespace ordnerpack {

// Looks up afresh on each call what a path names. Links are followed except in
// IsRegularFileOrNothing, which judges the link itself and so returns false for it, even for a
// dangling one.
bool IsPipe(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

bool IsRegularFileOrNothing(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

std::optional<FileId> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

bool PathIsStandardStream(const std::string& path, StandardStream stream) {
  struct stat st {};
  struct stat on {};
  // Inode numbers repeat across devices, so both must match.
  return ::stat(path.c_str(), &st) == 0 && ::fstat(stream, &on) == 0 && st.st_dev == on.st_dev &&
         st.st_ino == on.st_ino;
}

}  // namespace ordnerpack
