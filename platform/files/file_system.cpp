// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <random>

#include "platform/files/codepage.h"
#include "platform/files/error.h"
#include "platform/files/mask.h"

namespace ordnerpack {

// Lists folders, reads and copies file contents on POSIX, and creates output files that vanish
// again unless they are committed. Writing starts from an open folder: a pending file is created
// relative to its descriptor, bytes go to the pending file's own descriptor, and the commit closes
// it and renames it if it was created under another name. A range copy tries mapped windows first,
// then copy_file_range, then plain read and write, each stage continuing at the offset the one
// before it reached. Descriptors have one owner at a time, and moving a handle empties its source.
FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

// Gives up ownership: the handle becomes empty, so its destructor no longer closes the descriptor
// and the caller must.
int FileHandle::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

int FileHandle::CloseReportingErrno() {
  // Released before closing, so the destructor cannot close the same number again after a failure.
  // EINTR counts as success because Linux has already freed the descriptor by then, and a second
  // close could hit a file opened meanwhile.
  const int fd = Release();
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

std::string WithTrailingSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Cuts at the last slash: "a/b/c" gives "a/b" and "c", "/c" gives "/" and "c", and "c" gives "."
// and "c". A path ending in a slash yields an empty name.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  if (slash == 0) return {"/", path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

std::string FolderMessage(const std::string& folder) {
  return "Der Ordner " + Quoted(DisplayName(folder)) + " kann nicht gelesen werden";
}

// Whether a directory entry is a plain file (following links) and, when asked,
// its identity. d_type spares a stat for the common case of a regular file.
bool IsPlainEntry(DIR* dir, const dirent* entry, bool want_id, FileId* id) {
  // Some file systems do not fill in the type and report DT_UNKNOWN, so such entries go on to the
  // stat below, as links do.
  if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
    return false;
  }
  if (entry->d_type == DT_REG && !want_id) return true;
  struct stat st {};
  // Looked up relative to the open folder, with flags 0 so that a link is followed and its target
  // is judged.
  if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0) return false;  // dangling link
  *id = FileId{st.st_dev, st.st_ino};
  return S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> ListPlainFiles(const std::string& folder, const std::string& mask,
                                        const std::optional<FileId>& exclude) {
  CheckMask(mask);
  const FileMask file_mask(mask);
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) ThrowSystemError(FolderMessage(folder), errno);
  std::vector<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on an error; only errno tells them apart, so it
    // must be cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) ThrowSystemError(FolderMessage(folder), errno);
      break;
    }
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;  // ".", ".." and hidden files
    if (!file_mask.Matches(name)) continue;
    // Only an entry with the archive's inode number (or a link) can be the archive.
    const bool want_id = exclude && (entry->d_type != DT_REG || entry->d_ino == exclude->inode);
    // Stays zero when the entry is accepted without a stat, which is why the comparison below also
    // requires want_id.
    FileId id{};
    if (!IsPlainEntry(dir.get(), entry, want_id, &id)) continue;
    if (want_id && id == *exclude) continue;
    names.push_back(name);
  }
  return names;
}

bool IsPlainFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Follows links, so a link and its target have the same identity. A path that cannot be examined
// gives no value instead of an error.
std::optional<FileId> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

Directory Directory::Open(const std::string& path) {
  // O_DIRECTORY makes the open fail when the path is not a folder; O_CLOEXEC keeps the descriptor
  // out of programs started later.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    ThrowSystemError("Der Ordner " + Quoted(DisplayName(path)) + " kann nicht geöffnet werden",
                     errno);
  }
  return Directory(FileHandle(fd), path);
}

namespace {

std::string RandomTempName() {
  // Seeded once from the system's entropy; O_EXCL makes a planted name harmless.
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".ordnerpack-";
  // The bounds are inclusive and sizeof counts the closing NUL: 37 - 2 = 35 is the index of the
  // last of the 36 characters.
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
  for (int i = 0; i < 12; ++i) name += kAlphabet[pick(generator)];
  return name + ".tmp";
}

}  // namespace

// Keeps a reference to the folder, which must therefore outlive this object. If no file can be
// created the constructor throws, and the destructor, which would unlink by name, does not run.
PendingFile::PendingFile(const Directory& dir, const std::string& final_name, std::string display,
                         Placement placement)
    : dir_(dir), final_name_(final_name), display_(std::move(display)) {
  if (placement == Placement::kInPlaceWhenNew) {
    if (TryCreate(final_name_)) return;
    // EEXIST only means that the name is taken, so the temporary route below is used. Any other
    // error would meet a temporary name as well.
    if (errno != EEXIST) {
      ThrowSystemError("Die Datei " + Quoted(display_) + " kann nicht angelegt werden", errno);
    }
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (TryCreate(RandomTempName())) return;
    // Only a name collision is worth another try with a new random name; other errors end the loop
    // and are reported below.
    if (errno != EEXIST) break;
  }
  ThrowSystemError("Die Datei " + Quoted(display_) + " kann nicht angelegt werden", errno);
}

// O_EXCL guarantees that a success means a newly created file, so the destructor can later remove
// it without touching an older one. On failure errno is left for the constructor to inspect.
bool PendingFile::TryCreate(const std::string& name) {
  const int fd =
      ::openat(dir_.fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  handle_ = FileHandle(fd);
  created_name_ = name;
  return true;
}

PendingFile::~PendingFile() {
  if (committed_) return;
  // Assigning an empty handle closes the descriptor before the name is removed.
  handle_ = FileHandle();
  ::unlinkat(dir_.fd(), created_name_.c_str(), 0);
}

void PendingFile::Commit() {
  const std::string what = "Die Datei " + Quoted(display_) + " kann nicht geschrieben werden";
  // Closing comes before the rename because a delayed write error may show up only here; the
  // existing file under the final name then stays untouched.
  if (const int err = handle_.CloseReportingErrno()) ThrowSystemError(what, err);
  if (created_name_ != final_name_ &&
      ::renameat(dir_.fd(), created_name_.c_str(), dir_.fd(), final_name_.c_str()) != 0) {
    ThrowSystemError(what, errno);
  }
  // Set last, so that a failed close or rename leaves the destructor to delete the created file.
  committed_ = true;
}

void WriteAll(int fd, const char* data, std::size_t size, const std::string& what) {
  while (size > 0) {
    // A write may take only part of the data; the loop continues with the rest.
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowSystemError(what, errno);
    }
    // Zero bytes written without an error would repeat forever, so it is treated as an I/O error.
    if (written == 0) ThrowSystemError(what, EIO);
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// pread leaves the descriptor's own position alone. A result below the requested size means the
// end of the file was reached.
std::size_t ReadAt(int fd, char* data, std::size_t size, std::int64_t offset,
                   const std::string& what) {
  std::size_t total = 0;
  while (total < size) {
    const ssize_t got =
        ::pread(fd, data + total, size - total, offset + static_cast<std::int64_t>(total));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowSystemError(what, errno);
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

namespace {

constexpr std::int64_t kCopyBlock = 32LL << 20;  // between blocks the window may repaint

[[noreturn]] void ThrowShortRead(const std::string& read_what) {
  throw Error(read_what + ": Die Datei ist kürzer als erwartet");
}

// Errors that mean this pair of files cannot be copied inside the kernel, as opposed to a failing
// disk; the caller then switches to a buffer.
bool KernelCopyUnsupported(int err) {
  return err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP || err == EBADF ||
         err == ETXTBSY;
}

// read/write fallback for file systems without copy_file_range.
void CopyWithBuffer(int in_fd, std::int64_t in_offset, int out_fd, std::int64_t length,
                    const std::string& read_what, const std::string& write_what,
                    const BlockHook& between_blocks) {
  constexpr std::size_t kBuffer = 1 << 20;
  std::unique_ptr<char[]> buffer(new char[kBuffer]);
  std::int64_t since_hook = 0;
  while (length > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(length, kBuffer));
    const std::size_t got = ReadAt(in_fd, buffer.get(), want, in_offset, read_what);
    // A file that ends early first delivers its last partial block; the next read returns 0 and
    // lands here.
    if (got == 0) ThrowShortRead(read_what);
    WriteAll(out_fd, buffer.get(), got, write_what);
    in_offset += static_cast<std::int64_t>(got);
    length -= static_cast<std::int64_t>(got);
    since_hook += static_cast<std::int64_t>(got);
    if (since_hook >= kCopyBlock && length > 0 && between_blocks) {
      since_hook = 0;
      between_blocks();
    }
  }
}

}  // namespace

namespace {

// The kernel's in-file copy moves data through page-sized pipe buffers and so
// writes every destination page twice when source and destination offsets are
// not aligned alike, which is the rule in an archive. Writing from a small
// mapped window copies each byte once into whole destination pages.
constexpr std::int64_t kMapWindow = 1 << 20;

class MappedWindow {
 public:
  MappedWindow(int fd, std::int64_t offset, std::size_t length) : length_(length) {
    // mmap accepts only offsets that are multiples of the page size, which the caller must ensure.
    address_ = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, offset);
  }
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;
  ~MappedWindow() {
    if (valid()) ::munmap(address_, length_);
  }
  bool valid() const { return address_ != MAP_FAILED; }
  const char* data() const { return static_cast<const char*>(address_); }

 private:
  void* address_;
  std::size_t length_;
};

// Copies what it can through mapped windows; returns the bytes left when the
// source cannot be mapped. The mapped bytes are only ever handed to write(),
// so a source cut short meanwhile gives EFAULT, never a signal.
std::int64_t CopyMapped(int in_fd, std::int64_t& in_offset, int out_fd, std::int64_t length,
                        const std::string& read_what, const std::string& write_what,
                        const BlockHook& between_blocks) {
  static const std::int64_t page = ::sysconf(_SC_PAGESIZE);
  std::int64_t since_hook = 0;
  while (length > 0) {
    // Rounds down to a page start, relying on the page size being a power of two. With 4096-byte
    // pages and offset 10000, start is 8192, skip 1808 and span at most 1046768; the next offset
    // is then 1056768, a page boundary, so later windows need no skip.
    const std::int64_t start = in_offset & ~(page - 1);
    const std::int64_t skip = in_offset - start;
    const std::int64_t span = std::min(length, kMapWindow - skip);
    const MappedWindow window(in_fd, start, static_cast<std::size_t>(skip + span));
    // Offset and length still describe exactly what is left, since both move only after a whole
    // window is written.
    if (!window.valid()) return length;
    const char* data = window.data() + skip;
    std::int64_t written = 0;
    while (written < span) {
      const ssize_t n = ::write(out_fd, data + written, static_cast<std::size_t>(span - written));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EFAULT) ThrowShortRead(read_what);
      if (n < 0) ThrowSystemError(write_what, errno);
      if (n == 0) ThrowSystemError(write_what, EIO);
      written += n;
    }
    in_offset += span;
    length -= span;
    since_hook += span;
    if (since_hook >= kCopyBlock && length > 0 && between_blocks) {
      since_hook = 0;
      between_blocks();
    }
  }
  return 0;
}

}  // namespace

void CopyRange(int in_fd, std::int64_t in_offset, int out_fd, std::int64_t length,
               const std::string& read_what, const std::string& write_what,
               const BlockHook& between_blocks) {
  // A file may shrink before it is mapped: check the size first, as a window
  // past the end would map nothing useful.
  struct stat st {};
  if (::fstat(in_fd, &st) == 0 && st.st_size < in_offset + length) ThrowShortRead(read_what);
  // The offset is passed by reference and advances with the copy, so the loop below resumes where
  // mapping stopped.
  length = CopyMapped(in_fd, in_offset, out_fd, length, read_what, write_what, between_blocks);
  if (length == 0) return;
  loff_t offset = in_offset;
  while (length > 0) {
    const auto block = static_cast<std::size_t>(std::min(length, kCopyBlock));
    // The source offset is read and advanced through the pointer, while the null output offset
    // uses and moves the position of out_fd. The buffer fallback can therefore take over midway.
    const ssize_t copied = ::copy_file_range(in_fd, &offset, out_fd, nullptr, block, 0);
    if (copied < 0) {
      if (errno == EINTR) continue;
      if (KernelCopyUnsupported(errno)) {
        CopyWithBuffer(in_fd, offset, out_fd, length, read_what, write_what, between_blocks);
        return;
      }
      // The kernel does not say which side failed; a full disk is the writer's.
      const int err = errno;
      const bool write_side = err == ENOSPC || err == EDQUOT || err == EFBIG || err == EROFS;
      ThrowSystemError(write_side ? write_what : read_what, err);
    }
    if (copied == 0) ThrowShortRead(read_what);
    length -= copied;
    if (length > 0 && between_blocks) between_blocks();
  }
}

}  // namespace ordnerpack
