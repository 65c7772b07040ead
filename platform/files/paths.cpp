// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/files/codepage.h"
#include "platform/files/error.h"
#include "platform/files/translate.h"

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

bool BackslashSeparatesFolders() { return false; }

bool IsPlainFileNameHere(const std::string& /*name*/) { return true; }

std::string FileNameKey(const std::string& name) { return name; }

namespace {

// The kernel's rule for links in shared folders (fs.protected_symlinks): in
// a sticky folder that everybody may write to (/tmp), a link is followed
// only when it belongs to the caller or to the folder's owner, so that a
// link planted by another user cannot redirect a write.
void RefuseLinkPlantedByAnother(const std::string& link, const struct stat& link_stat) {
  struct stat folder {};
  if (::stat(SplitPath(link).first.c_str(), &folder) != 0) return;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  if (!shared || link_stat.st_uid == ::geteuid() || link_stat.st_uid == folder.st_uid) return;
  throw Error(Format(
      // TRANSLATORS: %1 is the quoted path of a symbolic link.
      Tr("Der Verknüpfung %1 wird nicht gefolgt: Sie gehört einem anderen Benutzer und liegt in "
         "einem Ordner mit Sticky-Bit, in den alle schreiben dürfen."),
      {Quoted(DisplayName(link))}));
}

}  // namespace

std::string FollowLinks(const std::string& path) {
  constexpr int kMaxLinks = 40;  // as the kernel's own limit
  std::string current = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    RefuseLinkPlantedByAnother(current, st);
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) return current;
    const std::string link(target.data(), static_cast<std::size_t>(length));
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
