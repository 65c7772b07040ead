// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/pack.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "archive/format.h"
#include "platform/files/codepage.h"
#include "platform/files/content_read_ahead.h"
#include "platform/files/directory.h"
#include "platform/files/error.h"
#include "platform/files/input_file.h"
#include "platform/files/listing.h"
#include "platform/files/output_file.h"
#include "platform/files/paths.h"
#include "platform/files/read_ahead.h"
#include "platform/files/write_back.h"

namespace ordnerpack {
namespace {

constexpr std::size_t kFlushThreshold = 1 << 20;
constexpr std::size_t kNamesShown = 10;
constexpr const char* kStopped = "Das Packen wurde abgebrochen.";

[[noreturn]] void ThrowChanged(const std::string& file) {
  throw Error("Die Datei " + Quoted(DisplayName(file)) +
              " hat sich während des Packens verändert; das Archiv wurde nicht geschrieben.");
}

// Why a host name cannot be stored, as the end of a sentence, or "".
std::string NameProblem(const std::string& name) {
  const auto stored = Utf8ToCp1252(name);
  if (!stored) return "lässt sich nicht im Zeichensatz Windows-1252 speichern";
  if (stored->size() > static_cast<std::size_t>(kMaxNameLength)) {
    return "ist zu lang für ein Archiv (höchstens 32767 Zeichen)";
  }
  if (!IsSafeStoredName(*stored)) {
    return "enthält »\\« oder »:« und wäre unter Windows ein Pfad statt eines Dateinamens";
  }
  return "";
}

// Every name is checked before anything is written, and every offending file
// is named in the one message, so that a user can mend them all at once.
void CheckNames(const NameList& names, const std::string& folder) {
  std::vector<std::string> shown;
  std::size_t offending = 0;
  std::string single;
  for (const std::string_view name : names) {
    const std::string problem = NameProblem(std::string(name));
    if (problem.empty()) continue;
    std::string file = Quoted(DisplayName(folder + std::string(name)));
    if (++offending == 1)
      single.append("Der Name der Datei ").append(file + " ").append(problem + ".");
    if (shown.size() < kNamesShown) shown.push_back(file.append(": ").append(problem + "."));
  }
  if (offending == 0) return;
  if (offending == 1) throw Error(single);
  std::string message = std::to_string(offending) +
                        " Dateinamen lassen sich nicht in einem Archiv speichern; das Archiv "
                        "wurde nicht geschrieben:";
  for (const auto& line : shown) message += "\n" + line;
  if (offending > shown.size()) {
    message += "\n… und " + std::to_string(offending - shown.size()) + " weitere.";
  }
  throw Error(message);
}

// Bytes on their way into the archive. Its room is fixed and large enough
// for what can come between two flushes, so nothing is moved or cleared
// before a file's content is read straight into it.
class PendingBytes {
 public:
  static constexpr std::size_t kRoom =
      kFlushThreshold + kMaxNameLength + kBufferedContentLimit + 64;

  char* Extend(std::size_t n) {
    char* at = data_.get() + size_;
    size_ += n;
    return at;
  }
  void Append(const char* bytes, std::size_t n) {
    if (n > 0) std::memcpy(Extend(n), bytes, n);
  }
  void Truncate(std::size_t size) { size_ = size; }
  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> data_{new char[kRoom]};
  std::size_t size_ = 0;
};

class ArchiveWriter {
 public:
  explicit ArchiveWriter(OutputFile& out)
      : out_(out), write_back_(out.fd(), out.replaces_existing()) {}

  void WriteInt16(std::int16_t v) { EncodeInt16(buffer_.Extend(2), v); }
  void WriteInt32(std::int32_t v) { EncodeInt32(buffer_.Extend(4), v); }
  void WriteBytes(std::string_view bytes) { buffer_.Append(bytes.data(), bytes.size()); }
  // Appends content of at most kBufferedContentLimit bytes already in memory.
  void WriteBufferedContent(std::string_view content) {
    buffer_.Append(content.data(), content.size());
    if (buffer_.size() >= kFlushThreshold) Flush();
  }

  // Appends the whole content of a file that must hold exactly `size` bytes.
  void WriteContent(InputFile& in, std::int64_t size, const std::string& file,
                    const BlockHook& between_blocks) {
    if (size <= kBufferedContentLimit) {
      // One byte more than expected tells a file that grew since it was
      // opened; a short read of a regular file is its end, so one read
      // usually does.
      const auto expected = static_cast<std::size_t>(size);
      const std::size_t start = buffer_.size();
      const std::size_t got =
          in.Read(buffer_.Extend(expected + 1), expected + 1, std::max<std::size_t>(expected, 1));
      buffer_.Truncate(start + got);
      if (got != expected) ThrowChanged(file);
      if (buffer_.size() >= kFlushThreshold) Flush();
      return;
    }
    Flush();
    in.CopyTo(out_, size, [&] {
      write_back_.Advance();
      if (between_blocks) between_blocks();
    });
    write_back_.Advance();
    char extra = 0;
    if (in.Read(&extra, 1) != 0) ThrowChanged(file);
  }

  void Finish() {
    Flush();
    out_.Commit();
  }

 private:
  void Flush() {
    out_.Write(buffer_.data(), buffer_.size());
    buffer_.Truncate(0);
    write_back_.Advance();
  }

  OutputFile& out_;
  // A replaced archive is written back as it grows, not all in its rename.
  EarlyWriteBack write_back_;
  PendingBytes buffer_;
};

void PackFile(const Directory& source, const std::string& folder, const std::string& name,
              const std::string& stored_name, ArchiveWriter& writer,
              const BlockHook& between_blocks) {
  writer.WriteInt16(static_cast<std::int16_t>(stored_name.size()));
  writer.WriteBytes(stored_name);
  const std::string file = folder + name;
  InputFile in = InputFile::OpenPlain(source, name, file, "Die Datei");
  const std::int64_t size = *in.size();
  if (size > kMaxContentLength) {
    throw Error("Die Datei " + Quoted(DisplayName(file)) + " ist mit " + std::to_string(size) +
                " Bytes zu groß für ein Archiv (höchstens 2147483647 Bytes).");
  }
  writer.WriteInt32(static_cast<std::int32_t>(size));
  writer.WriteContent(in, size, file, between_blocks);
}

// A file whose content a reader thread has read ahead, unchanged since.
void PackReadAhead(const std::string& stored_name, std::string_view content,
                   ArchiveWriter& writer) {
  writer.WriteInt16(static_cast<std::int16_t>(stored_name.size()));
  writer.WriteBytes(stored_name);
  writer.WriteInt32(static_cast<std::int32_t>(content.size()));
  writer.WriteBufferedContent(content);
}

// Reader threads for the content of the coming small files: a bounded
// window of files and bytes, so that memory stays small whatever the folder.
constexpr ContentReadAhead::Limits kContentReadAhead{256, 4U << 20, 4, kBufferedContentLimit};

// The listing, complete and checked before the archive is touched.
NameList ListAndCheck(const std::string& folder, const std::string& sPattern,
                      const std::optional<FileId>& archive) {
  const FileMask mask(sPattern);
  NameList names = ListPlainFiles(folder, mask, archive);
  CheckNames(names, folder);
  if (names.size() > static_cast<std::uint64_t>(kMaxEntryCount)) {
    throw Error("Der Ordner " + Quoted(DisplayName(folder)) + " enthält zu viele Dateien.");
  }
  return names;
}

std::int32_t WriteArchive(const std::string& folder, const NameList& names, OutputFile& archive,
                          Progress& progress) {
  const auto count = static_cast<std::int32_t>(names.size());
  const auto yield_and_check = [&progress] { YieldAndCheckStop(progress, kStopped); };
  const Directory source = Directory::Open(folder);
  ArchiveWriter writer(archive);
  writer.WriteInt32(count);
  // Reader threads warm the coming files while this loop packs them.
  const auto name_at = [&names](std::size_t i) { return names[i]; };
  ReadAhead read_ahead(folder, names.size(), name_at);
  ContentReadAhead contents(source, names.size(), name_at, kContentReadAhead);
  std::int32_t done = 0;
  for (const std::string_view name : names) {
    const auto index = static_cast<std::size_t>(done);
    read_ahead.Reached(index);
    const std::string host_name(name);
    const std::string stored_name = *Utf8ToCp1252(host_name);
    if (const auto content = contents.Take(index)) {
      PackReadAhead(stored_name, *content, writer);
    } else {
      PackFile(source, folder, host_name, stored_name, writer, yield_and_check);
    }
    progress.FileDone(++done, count);
    yield_and_check();
  }
  writer.Finish();
  return count;
}

}  // namespace

std::int32_t SaveFilesToArchiv(const std::string& sPath, const std::string& sArchiv,
                               const std::string& sPattern, Progress& progress) {
  const std::string folder = WithTrailingSeparator(sPath);
  const NameList names = ListAndCheck(folder, sPattern, IdentityOf(sArchiv));
  // A stop during a long listing takes effect before the archive is touched.
  if (progress.StopRequested()) throw CancelledError(kStopped);
  const auto archive = OutputFile::ForArchive(sArchiv);
  return WriteArchive(folder, names, *archive, progress);
}

std::int32_t SaveFilesToOutput(const std::string& sPath, OutputFile& archive,
                               const std::string& sPattern, Progress& progress) {
  const std::string folder = WithTrailingSeparator(sPath);
  const NameList names = ListAndCheck(folder, sPattern, archive.id());
  if (progress.StopRequested()) throw CancelledError(kStopped);
  return WriteArchive(folder, names, archive, progress);
}

}  // namespace ordnerpack
