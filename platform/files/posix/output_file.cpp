// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <random>

#include "platform/files/paths.h"
#include "platform/files/posix/carry_rights.h"
#include "platform/files/posix/copy.h"
#include "platform/files/posix/shared_folder.h"
#include "platform/process/standard_streams.h"
#include "platform/process/stop_signals.h"
#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {
namespace {

// Without the privilege for linkat with AT_EMPTY_PATH, linking an unnamed
// file needs its /proc/self/fd entry; without /proc, named files are used.
bool UnnamedFilesUsable() {
  static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
  return usable;
}

bool UnnamedFilesUnsupported(int err) {
  return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

// Gives the unnamed file `fd` the name `name` in `dir`; fails with EEXIST
// when the name is taken. linkat with AT_EMPTY_PATH is the cheaper call but
// needs CAP_DAC_READ_SEARCH; without it, the file's /proc/self/fd entry is
// linked instead, which needs no privilege.
bool LinkUnnamed(int fd, int dir, const char* name) {
  static std::atomic<bool> empty_path_allowed{true};
  if (empty_path_allowed.load(std::memory_order_relaxed)) {
    if (::linkat(fd, "", dir, name, AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT) return false;
    empty_path_allowed.store(false, std::memory_order_relaxed);
  }
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, proc.c_str(), dir, name, AT_SYMLINK_FOLLOW) == 0;
}

std::string RandomHiddenName() {
  // Seeded once from the system's entropy; O_EXCL makes a planted name harmless.
  // Files are created on several threads at once.
  static std::mutex mutex;
  const std::lock_guard<std::mutex> lock(mutex);
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".ordnerpack-";
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
  for (int i = 0; i < 12; ++i) name += kAlphabet[pick(generator)];
  return name + ".tmp";
}

constexpr int kNameAttempts = 100;

// The number N when `path` is one of this process's own /proc/self/fd/N
// (/dev/stdout, /dev/fd/N) and leads to the socket `st`; otherwise -1.
int OwnDescriptorBehind(const std::string& path, const struct stat& st) {
  if (!S_ISSOCK(st.st_mode)) return -1;
  const std::string name = SplitPath(path).second;
  if (name.empty() || name.size() > 9 ||
      name.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  const int fd = std::stoi(name);
  struct stat open {};
  if (::fstat(fd, &open) != 0 || open.st_dev != st.st_dev || open.st_ino != st.st_ino) return -1;
  return fd;
}

std::string WriteFailed(const std::string& noun, const std::string& shown) {
  // TRANSLATORS: %1 is what is meant, such as "Die Datei" or "Die Archivdatei", %2 its quoted
  // name.
  return Format(Tr("%1 %2 kann nicht geschrieben werden"), {Tr(noun.c_str()), Quoted(shown)});
}

// A stream at the archive path, opened for writing: a FIFO, a character
// device, or a pipe or socket behind /proc/self/fd/N.
FileHandle OpenStream(const std::string& target, const struct stat& st, const std::string& shown,
                      const char* noun) {
  struct stat folder {};
  if (S_ISFIFO(st.st_mode) && ::stat(SplitPath(target).first.c_str(), &folder) == 0 &&
      PlantedByAnother(folder, st)) {
    throw Error(Format(
        // TRANSLATORS: %1 is "Die Archivdatei", %2 its quoted name.
        Tr("%1 %2 ist eine FIFO, die einem anderen Benutzer gehört und in einem Ordner mit "
           "Sticky-Bit liegt, in den alle schreiben dürfen; dorthin wird kein Archiv geschrieben."),
        {Tr(noun), Quoted(shown)}));
  }
  // A socket cannot be opened again by its path, only taken over.
  const int own = OwnDescriptorBehind(target, st);
  FileHandle stream(own >= 0 ? ::fcntl(own, F_DUPFD_CLOEXEC, 3)
                             : ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (!stream.valid()) {
    // TRANSLATORS: %1 is "Die Archivdatei", %2 its quoted name.
    ThrowSystemError(Format(Tr("%1 %2 kann nicht geöffnet werden"), {Tr(noun), Quoted(shown)}),
                     errno);
  }
  if (::isatty(stream.get()) == 1) {
    throw TerminalArchiveError(Format(
        // TRANSLATORS: %1 is the path given as the archive.
        Tr("Ein Archiv wird nicht auf ein Terminal geschrieben; »%1« ist ein Terminal."), {shown}));
  }
  return stream;
}

// A replaced file gives the new one its owner, who could then read and
// change it: another user's file in a shared folder (the kernel's
// fs.protected_regular) is left as it is.
void RefusePlantedFile(int dir, const struct stat& old, const std::string& noun,
                       const std::string& shown) {
  struct stat folder {};
  if (::fstatat(dir, ".", &folder, 0) != 0 || !PlantedByAnother(folder, old)) return;
  throw Error(Format(
      // TRANSLATORS: %1 is what is meant, such as "Die Datei" or "Die Archivdatei", %2 its quoted
      // name.
      Tr("%1 %2 wird nicht ersetzt: Sie gehört einem anderen Benutzer und liegt in einem Ordner "
         "mit Sticky-Bit, in den alle schreiben dürfen."),
      {Tr(noun.c_str()), Quoted(shown)}));
}

}  // namespace

OutputFile::OutputFile(const Directory& dir, const std::string& name, std::string shown,
                       IfTaken if_taken, const char* noun)
    : dir_(&dir),
      name_(name),
      shown_(std::move(shown)),
      noun_(noun),
      never_replace_(if_taken == IfTaken::kLeave) {
  // Many new files in a row: what is at the name is looked at only when
  // linking the new file in finds the name taken.
  Create(false);
}

OutputFile::OutputFile(Directory&& dir, const std::string& name, std::string shown,
                       const char* noun)
    : owned_dir_(std::move(dir)),
      dir_(&*owned_dir_),
      name_(name),
      shown_(std::move(shown)),
      noun_(noun) {
  // An archive that may not be replaced is refused before it is written.
  Create(true);
  // A replaced archive is written back as it grows, not all in its rename.
  if (existed_) write_back_.emplace(handle_.get());
  room_ahead_.emplace(handle_.get());
}

OutputFile::OutputFile(FileHandle stream, std::string shown, const char* noun)
    : shown_(std::move(shown)), noun_(noun), handle_(std::move(stream)) {}

std::optional<FileId> OutputFile::id() const {
  struct stat st {};
  if (::fstat(handle_.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

OutputFile::~OutputFile() {
  if (committed_) return;
  handle_ = FileHandle();
  if (!temp_name_.empty()) ::unlinkat(dir_->fd(), temp_name_.c_str(), 0);
  ForgetTemporaryFile(temp_slot_);
}

std::unique_ptr<OutputFile> OutputFile::ForArchive(const std::string& path) {
  const std::string shown = DisplayName(path);
  // TRANSLATORS: the start of messages about the archive file, as in "Die Archivdatei »a.dat«
  // kann nicht gelesen werden".
  const char* noun = TrNoop("Die Archivdatei");
  // Links first, by the kernel's rule for shared folders, also on the way
  // to a FIFO or a device.
  const std::string target = FollowLinks(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || OwnDescriptorBehind(target, st) >= 0) {
      return std::unique_ptr<OutputFile>(
          new OutputFile(OpenStream(target, st, shown, noun), shown, noun));
    }
    if (S_ISSOCK(st.st_mode) || S_ISBLK(st.st_mode)) {
      throw Error(
          Format(S_ISSOCK(st.st_mode)
                     // TRANSLATORS: %1 is "Die Archivdatei", %2 its quoted name.
                     ? Tr("%1 %2 ist ein Socket; dorthin wird kein Archiv geschrieben.")
                     // TRANSLATORS: %1 is "Die Archivdatei", %2 its quoted name.
                     : Tr("%1 %2 ist ein Blockgerät; dorthin wird kein Archiv geschrieben."),
                 {Tr(noun), Quoted(shown)}));
    }
  }
  const auto [folder, name] = SplitPath(target);
  if (name.empty()) {
    // TRANSLATORS: %1 is "Die Archivdatei", %2 its quoted name.
    throw Error(Format(Tr("%1 %2 hat keinen Dateinamen."), {Tr(noun), Quoted(shown)}));
  }
  return std::unique_ptr<OutputFile>(new OutputFile(Directory::Open(folder), name, shown, noun));
}

std::unique_ptr<OutputFile> OutputFile::StandardOutput(std::string shown) {
  // TRANSLATORS: the start of messages about the archive file, as in "Die Archivdatei »a.dat«
  // kann nicht gelesen werden".
  const char* noun = TrNoop("Die Archivdatei");
  if (StandardStreamWasClosed(STDOUT_FILENO)) {
    // TRANSLATORS: %1 says which file cannot be written.
    throw Error(Format(Tr("%1: Die Standardausgabe ist geschlossen."), {WriteFailed(noun, shown)}));
  }
  const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) ThrowSystemError(WriteFailed(noun, shown), errno);
  return std::unique_ptr<OutputFile>(new OutputFile(FileHandle(fd), std::move(shown), noun));
}

void OutputFile::ThrowCreateFailed(int errnum) const {
  ThrowSystemError(
      // TRANSLATORS: %1 is what is meant, such as "Die Datei" or "Die Archivdatei", %2 its
      // quoted name.
      Format(Tr("%1 %2 kann nicht angelegt werden"), {Tr(noun_.c_str()), Quoted(shown_)}), errnum);
}

std::string OutputFile::write_failed() const { return WriteFailed(noun_, shown_); }

void OutputFile::ThrowWriteFailed(int errnum) const { ThrowSystemError(write_failed(), errnum); }

void OutputFile::Create(bool inspect_now) {
  if (inspect_now) InspectExisting();
  if (UnnamedFilesUsable()) {
    handle_ = FileHandle(::openat(dir_->fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!handle_.valid() && !UnnamedFilesUnsupported(errno)) ThrowCreateFailed(errno);
  }
  if (handle_.valid()) {
    if (inspected_) TakeOverOld();
    return;
  }
  // A named file is created under a hidden name, so what it replaces must be
  // known now (one that never replaces has nothing to learn from it). Others
  // could open it by that name: it is its owner's alone until it is complete.
  if (!inspected_ && !never_replace_) InspectExisting();
  CreateNamed(0600);
  rights_pending_ = true;
}

void OutputFile::InspectExisting() {
  struct stat old {};
  inspected_ = true;
  if (::fstatat(dir_->fd(), name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) ThrowCreateFailed(errno);
    return;
  }
  if (S_ISDIR(old.st_mode)) {
    // TRANSLATORS: %1 is what is meant, such as "Die Datei" or "Die Archivdatei", %2 its quoted
    // name.
    throw Error(Format(Tr("%1 %2 kann nicht angelegt werden: Es gibt dort bereits einen Ordner "
                          "dieses Namens."),
                       {Tr(noun_.c_str()), Quoted(shown_)}));
  }
  if (S_ISREG(old.st_mode) && (old.st_mode & 0222) == 0) {
    // TRANSLATORS: %1 is what is meant, such as "Die Datei" or "Die Archivdatei", %2 its quoted
    // name.
    throw Error(Format(Tr("%1 %2 ist schreibgeschützt und kann nicht ersetzt werden."),
                       {Tr(noun_.c_str()), Quoted(shown_)}));
  }
  if (S_ISREG(old.st_mode)) RefusePlantedFile(dir_->fd(), old, noun_, shown_);
  existed_ = true;
  if (S_ISREG(old.st_mode)) {
    FileRights rights;
    if (const int err = ReadRights(dir_->fd(), name_, old, rights)) ThrowRightsFailed(err);
    old_rights_ = std::move(rights);
  }
}

void OutputFile::TakeOverOld() {
  if (!old_rights_) return;
  if (const int err = GiveRights(handle_.get(), *old_rights_)) ThrowRightsFailed(err);
}

void OutputFile::ThrowRightsFailed(int errnum) const {
  ThrowSystemError(
      Format(
          // TRANSLATORS: %1 is what is meant, such as "Die Datei" or "Die Archivdatei", %2 its
          // quoted name; "ihre" refers to the file.
          Tr("%1 %2 kann nicht ersetzt werden, denn ihre Zugriffsrechte lassen sich nicht auf "
             "die neue Datei übertragen"),
          {Tr(noun_.c_str()), Quoted(shown_)}),
      errnum);
}

int OutputFile::TakeHiddenName(const std::function<bool(const char*)>& take) {
  int err = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && err == EEXIST; ++attempt) {
    const std::string name = RandomHiddenName();
    temp_slot_ = RegisterTemporaryFile(dir_->fd(), name.c_str());
    if (take(name.c_str())) {
      temp_name_ = name;
      return 0;
    }
    err = errno;
    ForgetTemporaryFile(temp_slot_);
    temp_slot_ = -1;
  }
  return err;
}

void OutputFile::CreateNamed(unsigned mode) {
  const int err = TakeHiddenName([this, mode](const char* name) {
    const int fd =
        ::openat(dir_->fd(), name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return false;
    handle_ = FileHandle(fd);
    return true;
  });
  if (err != 0) ThrowCreateFailed(err);
}

void OutputFile::LinkUnderHiddenName() {
  const int err = TakeHiddenName(
      [this](const char* name) { return LinkUnnamed(handle_.get(), dir_->fd(), name); });
  if (err != 0) ThrowWriteFailed(err);
}

void OutputFile::Write(const char* data, std::size_t size) {
  if (room_ahead_) room_ahead_->Before(size);
  if (const int err = copy::WriteFully(handle_.get(), data, size)) ThrowWriteFailed(err);
  Wrote();
}

void OutputFile::Wrote() {
  if (write_back_) write_back_->Advance();
}

void OutputFile::Commit() {
  if (dir_ == nullptr) {
    if (const int err = handle_.CloseReportingErrno()) ThrowWriteFailed(err);
    committed_ = true;
    return;
  }
  if (room_ahead_) {
    if (const int err = room_ahead_->GiveBackUnused()) ThrowWriteFailed(err);
  }
  if (never_replace_) {
    CommitWithoutReplacing();
    return;
  }
  const int dir = dir_->fd();
  if (temp_name_.empty() && !existed_) {
    // A new name: linking the unnamed file in fails if the name exists.
    if (LinkUnnamed(handle_.get(), dir, name_.c_str())) {
      if (const int err = handle_.CloseReportingErrno()) {
        ::unlinkat(dir, name_.c_str(), 0);
        ThrowWriteFailed(err);
      }
      committed_ = true;
      return;
    }
    if (errno != EEXIST) ThrowWriteFailed(errno);
    InspectExisting();
    TakeOverOld();
  }
  // Replacing: under a hidden name first, then renamed over the old file in
  // one step, so the name always holds the old file or the new one.
  if (temp_name_.empty()) LinkUnderHiddenName();
  if (rights_pending_) {
    if (old_rights_) {
      TakeOverOld();
    } else if (::fchmod(handle_.get(), NewFileMode()) != 0) {
      ThrowWriteFailed(errno);
    }
  }
  if (const int err = handle_.CloseReportingErrno()) ThrowWriteFailed(err);
  if (::renameat(dir, temp_name_.c_str(), dir, name_.c_str()) != 0) ThrowWriteFailed(errno);
  ForgetTemporaryFile(temp_slot_);
  temp_slot_ = -1;
  committed_ = true;
}

// A link fails when the name is taken, where a rename would replace.
void OutputFile::CommitWithoutReplacing() {
  const int dir = dir_->fd();
  // Only ever a new file: a named one gets the mode of one now.
  if (rights_pending_ && ::fchmod(handle_.get(), NewFileMode()) != 0) ThrowWriteFailed(errno);
  const bool linked = temp_name_.empty()
                          ? LinkUnnamed(handle_.get(), dir, name_.c_str())
                          : ::linkat(dir, temp_name_.c_str(), dir, name_.c_str(), 0) == 0;
  if (!linked && errno != EEXIST) ThrowWriteFailed(errno);
  left_taken_name_ = !linked;
  if (const int err = handle_.CloseReportingErrno()) {
    if (linked) ::unlinkat(dir, name_.c_str(), 0);
    ThrowWriteFailed(err);
  }
  if (!temp_name_.empty()) ::unlinkat(dir, temp_name_.c_str(), 0);
  ForgetTemporaryFile(temp_slot_);
  temp_slot_ = -1;
  committed_ = true;
}

}  // namespace ordnerpack
