// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/output_file.h"
#include "platform/files/posix/copy.h"
#include "platform/files/read_failure.h"
#include "platform/process/standard_streams.h"
#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {
namespace {

// Between blocks a window may repaint and a cancel may take effect.
constexpr std::int64_t kCopyBlock = 32LL << 20;

}  // namespace

InputFile::InputFile(FileHandle handle, std::string shown, const char* noun)
    : handle_(std::move(handle)), shown_(std::move(shown)), noun_(noun) {
  struct stat st {};
  if (::fstat(handle_.get(), &st) != 0) ThrowSystemError(read_failed(), errno);
  if (S_ISREG(st.st_mode)) {
    size_ = st.st_size;
    id_ = FileId{st.st_dev, st.st_ino};
  }
}

InputFile InputFile::OpenPlain(const Directory& folder, const std::string& name, std::string shown,
                               const char* noun) {
  // O_NONBLOCK: a file swapped for a FIFO since the listing must not hang us.
  FileHandle handle(
      ::openat(folder.fd(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!handle.valid()) ThrowSystemError(ReadFailedText(noun, shown), errno);
  InputFile file(std::move(handle), std::move(shown), noun);
  if (!file.size_) {
    // TRANSLATORS: %1 says which file cannot be read; "Sie" is the file.
    throw Error(Format(Tr("%1: Sie ist keine gewöhnliche Datei."), {file.read_failed()}));
  }
  return file;
}

InputFile InputFile::OpenStream(const std::string& path, const char* noun) {
  // Opened without waiting for a FIFO's writer: the first read waits for it
  // as for any quiet stream, where a stop signal ends the wait. Reads block
  // again from then on.
  FileHandle handle(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!handle.valid()) ThrowSystemError(ReadFailedText(noun, path), errno);
  const int flags = ::fcntl(handle.get(), F_GETFL);
  if (flags < 0 || ::fcntl(handle.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ThrowSystemError(ReadFailedText(noun, path), errno);
  }
  return InputFile(std::move(handle), path, noun);
}

InputFile InputFile::StandardInput(std::string shown, const char* noun) {
  if (StandardStreamWasClosed(STDIN_FILENO)) {
    // TRANSLATORS: %1 says which file cannot be read.
    throw Error(
        Format(Tr("%1: Die Standardeingabe ist geschlossen."), {ReadFailedText(noun, shown)}));
  }
  FileHandle handle(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3));
  if (!handle.valid()) ThrowSystemError(ReadFailedText(noun, shown), errno);
  InputFile file(std::move(handle), std::move(shown), noun);
  // A regular file on standard input may have been read from already.
  if (file.size_) {
    const off_t at = ::lseek(file.fd(), 0, SEEK_CUR);
    file.position_ = at > 0 ? at : 0;
  }
  return file;
}

ArchiveInput InputFile::ForArchive(const std::string& path, ArchiveStreams streams) {
  // TRANSLATORS: the start of messages about the archive file, as in "Die Archivdatei »a.dat«
  // kann nicht gelesen werden".
  const char* noun = TrNoop("Die Archivdatei");
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) return {ArchiveKind::kMissing, std::nullopt};
    return {ArchiveKind::kUnreachable, std::nullopt, err};
  }
  if (S_ISREG(st.st_mode)) return {ArchiveKind::kPlainFile, OpenPlain(path, noun)};
  if (S_ISDIR(st.st_mode)) return {ArchiveKind::kFolder, std::nullopt};
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    if (streams == ArchiveStreams::kRefuse) return {ArchiveKind::kStream, std::nullopt};
    InputFile stream = OpenStream(path, noun);
    if (stream.IsTerminal()) return {ArchiveKind::kTerminal, std::nullopt};
    return {ArchiveKind::kStream, std::move(stream)};
  }
  // A socket cannot be opened for reading, and a block device holds no
  // archive file.
  return {ArchiveKind::kNoFile, std::nullopt};
}

bool InputFile::IsTerminal() const { return ::isatty(fd()) == 1; }

std::size_t InputFile::ReadFromFile(char* data, std::size_t size, std::size_t at_least) {
  int error = 0;
  const std::size_t got =
      copy::ReadFully(handle_.get(), data, size, size_ ? position_ : -1, at_least, error);
  if (error == copy::kStopped) ThrowStopped();
  if (error != 0) ThrowSystemError(read_failed(), error);
  position_ += static_cast<std::int64_t>(got);
  return got;
}

void InputFile::CopyToFile(OutputFile& out, std::int64_t length, const BlockHook& between_blocks) {
  const int in_fd = handle_.get();
  // Once per large copy.
  const std::string what = read_failed();
  const std::string write_failed = out.write_failed();
  if (size_) {
    // A file may shrink before it is mapped: a window past its end would map
    // nothing useful, so the size is checked first.
    struct stat st {};
    if (::fstat(in_fd, &st) == 0 && st.st_size < position_ + length) {
      ThrowShortRead(what);
    }
  }
  bool mapped = size_.has_value();
  bool kernel = size_.has_value();
  while (length > 0) {
    const std::int64_t block = std::min(length, kCopyBlock);
    if (mapped) {
      mapped = copy::CopyMapped(in_fd, position_, out.fd(), block, what, write_failed);
    }
    if (!mapped && kernel) {
      kernel = copy::CopyKernel(in_fd, position_, out.fd(), block, what, write_failed);
    }
    if (!mapped && !kernel) {
      copy::CopyBuffered(in_fd, size_ ? position_ : -1, out.fd(), block, what, write_failed);
    }
    position_ += block;
    length -= block;
    out.Wrote();
    if (length > 0 && between_blocks) between_blocks();
  }
}

}  // namespace ordnerpack
