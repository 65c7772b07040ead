// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/paths.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/files/posix/shared_folder.h"
#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {

std::string WithTrailingSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  if (slash == 0) return {"/", path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

namespace {

// The links in /proc/<pid>/fd (which /dev/stdout and /dev/fd/N lead to)
// stand for an open file itself; for a pipe or a socket their text is no
// path ("pipe:[4711]"), and only the kernel can follow them.
bool IsLinkToPathlessFile(const std::string& link, const std::string& text) {
  struct statfs fs {};
  return !text.empty() && text[0] != '/' && ::statfs(SplitPath(link).first.c_str(), &fs) == 0 &&
         fs.f_type == PROC_SUPER_MAGIC;
}

}  // namespace

std::string FollowLinks(const std::string& path) {
  constexpr int kMaxLinks = 40;  // as the kernel's own limit
  std::string current = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    // The kernel's rule for links in shared folders, so that a link planted
    // by another user cannot redirect the write.
    struct stat folder {};
    if (::stat(SplitPath(current).first.c_str(), &folder) == 0) {
      RefusePlantedLink(current, folder, st);
    }
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) return current;
    const std::string link(target.data(), static_cast<std::size_t>(length));
    if (IsLinkToPathlessFile(current, link)) return current;
    if (!link.empty() && link[0] == '/') {
      current = link;
    } else {
      current = WithTrailingSeparator(SplitPath(current).first).append(link);
    }
  }
  ThrowSystemError(
      // TRANSLATORS: %1 is the quoted path of a symbolic link.
      Format(Tr("Die Verknüpfung %1 kann nicht aufgelöst werden"), {Quoted(DisplayName(path))}),
      ELOOP);
}

}  // namespace ordnerpack
