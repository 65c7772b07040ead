// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

std::string FolderMessage(const std::string& folder) {
  // TRANSLATORS: %1 is the folder's quoted name.
  return Format(Tr("Der Ordner %1 kann nicht gelesen werden"), {Quoted(DisplayName(folder))});
}

// Whether a directory entry is a plain file (following links) and, when asked,
// its identity. d_type spares a stat for the common case of a regular file.
bool IsPlainEntry(DIR* dir, const dirent* entry, bool want_id, FileId* id) {
  if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
    return false;
  }
  if (entry->d_type == DT_REG && !want_id) return true;
  struct stat st {};
  if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0) return false;  // dangling link
  *id = FileId{st.st_dev, st.st_ino};
  return S_ISREG(st.st_mode);
}

}  // namespace

NameList ListPlainFiles(const std::string& folder, const FileMask& mask,
                        const std::optional<FileId>& exclude,
                        const std::function<void()>& on_many) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) ThrowSystemError(FolderMessage(folder), errno);
  NameList names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) ThrowSystemError(FolderMessage(folder), errno);
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' || name[0] == '\0') continue;  // ".", ".." and hidden files
    if (!mask.Matches(name)) continue;
    // Only an entry with the archive's inode number (or a link) can be the archive.
    const bool want_id = exclude && (entry->d_type != DT_REG || entry->d_ino == exclude->inode);
    FileId id{};
    if (!IsPlainEntry(dir.get(), entry, want_id, &id)) continue;
    if (want_id && id == *exclude) continue;
    names.Add(name);
    if (names.size() == kManyNames && on_many) on_many();
  }
  return names;
}

}  // namespace ordnerpack
