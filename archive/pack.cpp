// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "archive/format.h"
#include "platform/files/codepage.h"
#include "platform/files/error.h"
#include "platform/files/file_system.h"
#include "platform/files/read_ahead.h"
#include "platform/files/write_back.h"

namespace ordnerpack {
namespace {

// Files up to this size are read into the output buffer with one read; larger
// ones are copied in bounded blocks straight into the archive (CopyRange).
constexpr std::int64_t kBufferedFileLimit = 64LL * 1024;
constexpr std::size_t kFlushThreshold = 1 << 20;

std::string ArchiveWriteMessage(const std::string& archive) {
  return "Die Archivdatei " + Quoted(DisplayName(archive)) + " kann nicht geschrieben werden";
}

std::string ReadMessage(const std::string& file) {
  return "Die Datei " + Quoted(DisplayName(file)) + " kann nicht gelesen werden";
}

[[noreturn]] void ThrowChanged(const std::string& file) {
  throw Error("Die Datei " + Quoted(DisplayName(file)) +
              " hat sich während des Packens verändert; das Archiv wurde nicht geschrieben.");
}

// The names as the archive stores them, checked before anything is written.
std::vector<std::string> StoredNames(const std::vector<std::string>& names,
                                     const std::string& folder) {
  std::vector<std::string> stored;
  stored.reserve(names.size());
  for (const auto& name : names) {
    auto encoded = Utf8ToCp1252(name);
    if (!encoded) {
      throw Error("Der Name der Datei " + Quoted(DisplayName(folder + name)) +
                  " lässt sich nicht im Zeichensatz Windows-1252 speichern.");
    }
    if (encoded->size() > static_cast<std::size_t>(kMaxNameLength)) {
      throw Error("Der Name der Datei " + Quoted(DisplayName(folder + name)) +
                  " ist zu lang für ein Archiv (höchstens 32767 Zeichen).");
    }
    stored.push_back(std::move(*encoded));
  }
  return stored;
}

// Packing replaces the archive; a read-only or a folder of that name stays.
void CheckReplaceable(const Directory& dir, const std::string& name, const std::string& archive) {
  struct stat st {};
  if (::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    throw Error("Die Archivdatei " + Quoted(DisplayName(archive)) +
                " kann nicht angelegt werden: Es gibt dort bereits einen Ordner dieses Namens.");
  }
  if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
    throw Error("Die Archivdatei " + Quoted(DisplayName(archive)) +
                " ist schreibgeschützt und kann nicht ersetzt werden.");
  }
}

class ArchiveWriter {
 public:
  ArchiveWriter(const Directory& dir, const std::string& name, std::string archive)
      : archive_(std::move(archive)),
        temp_(dir, name, DisplayName(archive_), PendingFile::Placement::kTemporary),
        write_back_(temp_.fd(), dir.fd(), name) {}

  void WriteInt16(std::int16_t v) { AppendInt16(buffer_, v); }
  void WriteInt32(std::int32_t v) { AppendInt32(buffer_, v); }
  void WriteBytes(const std::string& bytes) {
    buffer_ += bytes;
    FlushIfFull();
  }

  // Appends the whole content of a file that must hold exactly `size` bytes.
  void WriteContent(int fd, std::int64_t size, const std::string& file, const BlockHook& hook) {
    if (size <= kBufferedFileLimit) {
      // One byte more than expected tells a file that grew since fstat.
      const std::size_t start = buffer_.size();
      buffer_.resize(start + static_cast<std::size_t>(size) + 1);
      const std::size_t got =
          ReadAt(fd, &buffer_[start], static_cast<std::size_t>(size) + 1, 0, ReadMessage(file));
      buffer_.resize(start + got);
      if (got != static_cast<std::size_t>(size)) ThrowChanged(file);
      FlushIfFull();
      return;
    }
    Flush();
    CopyRange(fd, 0, temp_.fd(), size, ReadMessage(file), ArchiveWriteMessage(archive_), [&] {
      write_back_.Advance();
      hook();
    });
    write_back_.Advance();
    char extra = 0;
    if (ReadAt(fd, &extra, 1, size, ReadMessage(file)) != 0) ThrowChanged(file);
  }

  void Commit() {
    Flush();
    temp_.Commit();
  }

 private:
  void FlushIfFull() {
    if (buffer_.size() >= kFlushThreshold) Flush();
  }
  void Flush() {
    WriteAll(temp_.fd(), buffer_.data(), buffer_.size(), ArchiveWriteMessage(archive_));
    buffer_.clear();
    write_back_.Advance();
  }

  std::string archive_;
  PendingFile temp_;
  EarlyWriteBack write_back_;
  std::string buffer_;
};

void PackFile(const std::string& file, const std::string& stored_name, ArchiveWriter& writer,
              const BlockHook& hook) {
  writer.WriteInt16(static_cast<std::int16_t>(stored_name.size()));
  writer.WriteBytes(stored_name);
  // O_NONBLOCK: a file swapped for a FIFO since the listing must not hang us.
  FileHandle in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!in.valid()) ThrowSystemError(ReadMessage(file), errno);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) ThrowSystemError(ReadMessage(file), errno);
  if (!S_ISREG(st.st_mode)) {
    throw Error(ReadMessage(file) + ": Sie ist keine gewöhnliche Datei mehr.");
  }
  if (st.st_size > kMaxContentLength) {
    throw Error("Die Datei " + Quoted(DisplayName(file)) + " ist mit " +
                std::to_string(st.st_size) +
                " Bytes zu groß für ein Archiv (höchstens 2147483647 Bytes).");
  }
  writer.WriteInt32(static_cast<std::int32_t>(st.st_size));
  writer.WriteContent(in.get(), st.st_size, file, hook);
}

}  // namespace

std::int32_t SaveFilesToArchiv(const std::string& sPath, const std::string& sArchiv,
                               const std::string& sPattern, Progress& progress) {
  const std::string folder = WithTrailingSeparator(sPath);
  const auto names = ListPlainFiles(folder, sPattern, IdentityOf(sArchiv));
  const auto stored = StoredNames(names, folder);
  if (static_cast<std::int64_t>(names.size()) > kMaxEntryCount) {
    throw Error("Der Ordner " + Quoted(DisplayName(folder)) + " enthält zu viele Dateien.");
  }
  const auto count = static_cast<std::int32_t>(names.size());

  const auto [archive_folder, archive_name] = SplitPath(sArchiv);
  if (archive_name.empty()) {
    throw Error("Die Archivdatei " + Quoted(DisplayName(sArchiv)) + " hat keinen Dateinamen.");
  }
  const Directory dir = Directory::Open(archive_folder);
  CheckReplaceable(dir, archive_name, sArchiv);

  const auto pump_and_check = [&progress] {
    YieldAndCheckStop(progress, "Das Packen wurde abgebrochen.");
  };
  ArchiveWriter writer(dir, archive_name, sArchiv);
  writer.WriteInt32(count);
  // Reader threads warm the coming files while this loop packs (read_ahead.h).
  ReadAhead read_ahead(folder, names.size(),
                       [&names](std::size_t i) { return std::string_view(names[i]); });
  for (std::int32_t i = 0; i < count; ++i) {
    read_ahead.Reached(static_cast<std::size_t>(i));
    PackFile(folder + names[i], stored[i], writer, pump_and_check);
    progress.FileDone(i + 1, count);
    pump_and_check();
  }
  writer.Commit();
  return count;
}

}  // namespace ordnerpack
