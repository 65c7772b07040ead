// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/files/posix/shared_folder.h"
#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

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

namespace {

// Walks the destination's path one name at a time, each from the folder
// opened before it (creating missing ones for mkdir -p), and never lets the
// kernel follow a link: the kernel's rule for links in shared folders may be
// off and covers only a path's last link, so each link on the way is looked
// at by that rule first and its text then walked the same way. Missing
// folders are created on the path given, not on a link's text.
class FolderWalk {
 public:
  // `shown` is the destination as the user gave it; `create`: missing
  // folders of it are made.
  FolderWalk(const std::string& shown, bool create)
      : shown_(shown),
        create_(create),
        what_(Format(create
                         // TRANSLATORS: %1 is the destination folder's quoted name.
                         ? Tr("Der Zielordner %1 kann nicht angelegt werden")
                         // TRANSLATORS: %1 is the destination folder's quoted name.
                         : Tr("Der Zielordner %1 kann nicht geöffnet werden"),
                     {Quoted(DisplayName(shown))})) {}

  // The destination `folder` (the path of `shown` with its trailing
  // separator), open for reading.
  FileHandle Open(const std::string& folder) {
    const FileHandle found = Walk(Start(folder), folder, "", create_, true);
    const int fd = ::openat(found.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      ThrowSystemError(
          // TRANSLATORS: %1 is the destination folder's quoted name.
          Format(Tr("Der Zielordner %1 kann nicht geöffnet werden"), {Quoted(DisplayName(shown_))}),
          errno);
    }
    return FileHandle(fd);
  }

 private:
  // Where a walk of `path` starts: the root or the working folder.
  FileHandle Start(const std::string& path) const {
    return OpenPath(!path.empty() && path[0] == '/' ? "/" : ".");
  }

  // `path` from `start`; `base` is what names `start` in messages (empty, or
  // ending in "/"). `final`: the path ends where the destination is.
  FileHandle Walk(FileHandle start, const std::string& path, const std::string& base, bool create,
                  bool final) {
    FileHandle current = std::move(start);
    for (std::size_t begin = 0; begin < path.size();) {
      std::size_t end = path.find('/', begin);
      if (end == std::string::npos) end = path.size();
      const std::string name = path.substr(begin, end - begin);
      const std::string shown = base + path.substr(0, end);
      const bool last = path.find_first_not_of('/', end) == std::string::npos;
      begin = end + 1;
      if (name.empty() || name == ".") continue;
      current = Step(current.get(), name, shown, create, final && last);
    }
    return current;
  }

  static constexpr int kMaxLinks = 40;  // as the kernel's own limit
  // Tries at a name that others change meanwhile.
  static constexpr int kAttempts = 10;

  [[noreturn]] void Fail(int errnum) const {
    if (errnum == ENOENT && !create_) {
      // TRANSLATORS: %1 is the destination folder's quoted name.
      throw Error(Format(Tr("Der Zielordner %1 existiert nicht."), {Quoted(DisplayName(shown_))}));
    }
    ThrowSystemError(what_, errnum);
  }

  FileHandle Step(int folder, const std::string& name, const std::string& shown, bool create,
                  bool final) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      struct stat st {};
      if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT || !create) Fail(errno);
        if (::mkdirat(folder, name.c_str(), 0777) != 0 && errno != EEXIST) Fail(errno);
        continue;  // looked at again: what is there now
      }
      if (S_ISLNK(st.st_mode)) return FollowLink(folder, name, st, shown, final);
      if (!S_ISDIR(st.st_mode)) {
        if (!final) Fail(ENOTDIR);
        throw Error(
            // TRANSLATORS: %1 is the destination folder's quoted name.
            Format(Tr("Der Zielordner %1 ist kein Ordner."), {Quoted(DisplayName(shown_))}));
      }
      const int fd = ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0) return FileHandle(fd);
      // A link or a file took the name meanwhile: looked at again.
      if (errno != ENOTDIR && errno != ELOOP) Fail(errno);
    }
    Fail(ELOOP);
  }

  FileHandle FollowLink(int folder, const std::string& name, const struct stat& link,
                        const std::string& shown, bool final) {
    if (++links_ > kMaxLinks) Fail(ELOOP);
    struct stat folder_stat {};
    if (::fstat(folder, &folder_stat) != 0) Fail(errno);
    RefusePlantedLink(shown, folder_stat, link);
    std::vector<char> text(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : PATH_MAX) +
                           1);
    const ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
    if (length < 0) Fail(errno);
    const std::string target(text.data(), static_cast<std::size_t>(length));
    if (!target.empty() && target[0] == '/') return Walk(OpenPath("/"), target, "", false, final);
    FileHandle start(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!start.valid()) Fail(errno);
    return Walk(std::move(start), target, shown.substr(0, shown.size() - name.size()), false,
                final);
  }

  FileHandle OpenPath(const char* path) const {
    FileHandle handle(::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!handle.valid()) Fail(errno);
    return handle;
  }

  const std::string& shown_;
  bool create_;
  std::string what_;
  int links_ = 0;
};

}  // namespace

Directory Directory::OpenDestination(const std::string& folder, const std::string& shown) {
  return Directory(FolderWalk(shown, false).Open(folder));
}

Directory Directory::CreateDestination(const std::string& folder, const std::string& shown) {
  return Directory(FolderWalk(shown, true).Open(folder));
}

bool Directory::Holds(const std::string& name) const {
  struct stat st {};
  return ::fstatat(handle_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace ordnerpack
