// SPDX-License-Identifier: GPL-3.0-or-later
// The plain files of a folder on Windows: the system's search asked for
// every name, of which the folders, the hidden and the system files are
// passed over; read-only and archive-flagged files count. The mask is the
// program's own, the same as on every system, so that the short 8.3 names
// the system keeps beside the long ones never match.
#include "platform/files/listing.h"

#include "platform/files/win32/long_path.h"
#include "platform/files/win32/native.h"
#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {
namespace {

constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                            FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;

std::string FolderMessage(const std::string& folder) {
  // TRANSLATORS: %1 is the folder's quoted name.
  return Format(Tr("Der Ordner %1 kann nicht gelesen werden"), {Quoted(DisplayName(folder))});
}

class Search {
 public:
  explicit Search(HANDLE handle) : handle_(handle) {}
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;
  ~Search() {
    if (handle_ != INVALID_HANDLE_VALUE) ::FindClose(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Whether the file `name` in `folder` is the one of `id`: only a file of
// the same volume can be.
bool IsFile(const std::wstring& folder, const wchar_t* name, const FileId& id) {
  const std::wstring path = folder + name;
  const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::optional<FileId> found = win32::IdentityOf(file);
  ::CloseHandle(file);
  return found && *found == id;
}

}  // namespace

NameList ListPlainFiles(const std::string& folder, const FileMask& mask,
                        const std::optional<FileId>& exclude,
                        const std::function<void()>& on_many) {
  std::wstring long_folder = win32::LongPath(folder);
  if (long_folder.back() != L'\\') long_folder += L'\\';
  // The archive can only be among the files of the folder when both lie
  // on one volume.
  std::optional<FileId> archive;
  if (exclude) {
    const HANDLE handle =
        ::CreateFileW(long_folder.c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      const std::optional<FileId> id = win32::IdentityOf(handle);
      ::CloseHandle(handle);
      if (!id || id->device == exclude->device) archive = exclude;
    }
  }
  WIN32_FIND_DATAW found{};
  // The basic information: no short names asked for, large batches.
  const Search search(::FindFirstFileExW((long_folder + L"*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH));
  NameList names;
  if (search.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A folder without a single entry, not even "." (a drive's root).
    if (error == ERROR_FILE_NOT_FOUND) return names;
    ThrowSystemError(FolderMessage(folder), static_cast<int>(error));
  }
  do {
    if ((found.dwFileAttributes & kNotPlain) != 0) continue;
    const std::string name = win32::ToUtf8(found.cFileName);
    if (!mask.Matches(name)) continue;
    if (archive && IsFile(long_folder, found.cFileName, *archive)) continue;
    names.Add(name);
    if (names.size() == kManyNames && on_many) on_many();
  } while (::FindNextFileW(search.get(), &found) != 0);
  const DWORD error = ::GetLastError();
  if (error != ERROR_NO_MORE_FILES)
    ThrowSystemError(FolderMessage(folder), static_cast<int>(error));
  return names;
}

}  // namespace ordnerpack
