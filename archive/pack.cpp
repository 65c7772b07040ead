// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/pack.h"

#include <functional>
#include <optional>
#include <vector>

#include "archive/format.h"
#include "archive/writer.h"
#include "platform/files/codepage.h"
#include "platform/files/content_read_ahead.h"
#include "platform/files/directory.h"
#include "platform/files/error.h"
#include "platform/files/input_file.h"
#include "platform/files/listing.h"
#include "platform/files/output_file.h"
#include "platform/files/paths.h"
#include "platform/files/read_ahead.h"
#include "platform/files/size_sum.h"

namespace ordnerpack {
namespace {

constexpr std::size_t kNamesShown = 10;
constexpr const char* kStopped = "Das Packen wurde abgebrochen.";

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

// Returns the content length; `between_blocks` gets the bytes of this file
// read so far.
std::int64_t PackFile(const Directory& source, const std::string& folder, const std::string& name,
                      const std::string& stored_name, ArchiveWriter& writer,
                      const std::function<void(std::int64_t)>& between_blocks) {
  const std::string file = folder + name;
  InputFile in = InputFile::OpenPlain(source, name, file, "Die Datei");
  const std::int64_t size = *in.size();
  if (size > kMaxContentLength) {
    throw Error("Die Datei " + Quoted(DisplayName(file)) + " ist mit " + std::to_string(size) +
                " Bytes zu groß für ein Archiv (höchstens 2147483647 Bytes).");
  }
  writer.WriteEntryHeader(stored_name, static_cast<std::int32_t>(size));
  writer.WriteContent(in, size, file, [&] { between_blocks(in.position()); });
  return size;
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
  // The total is counted beside the pack and reported once it is known.
  std::optional<SizeSum> size_sum;
  if (progress.WantsByteTotal()) size_sum.emplace(source, names);
  const auto total_bytes = [&size_sum] {
    return size_sum ? size_sum->total().value_or(Progress::kUnknownTotal) : Progress::kUnknownTotal;
  };
  std::int64_t done_bytes = 0;
  const auto between_blocks = [&](std::int64_t file_bytes) {
    progress.BytesDone(done_bytes + file_bytes, total_bytes());
    yield_and_check();
  };
  ArchiveWriter writer(archive);
  writer.WriteCount(count);
  progress.Starting(count);
  // Reader threads warm the coming files while this loop packs them.
  const auto name_at = [&names](std::size_t i) { return names[i]; };
  ReadAhead read_ahead(folder, names.size(), name_at);
  // Others read the content of the coming small files.
  ContentReadAhead contents(source, names.size(), name_at, kContentReadAhead);
  std::int32_t done = 0;
  for (const std::string_view name : names) {
    const auto index = static_cast<std::size_t>(done);
    read_ahead.Reached(index);
    const std::string host_name(name);
    const std::string stored_name = *Utf8ToCp1252(host_name);
    if (const auto content = contents.Take(index)) {
      writer.WriteEntryHeader(stored_name, static_cast<std::int32_t>(content->size()));
      writer.WriteBufferedContent(*content);
      done_bytes += static_cast<std::int64_t>(content->size());
    } else {
      done_bytes += PackFile(source, folder, host_name, stored_name, writer, between_blocks);
    }
    progress.FileNamed(host_name);
    progress.FileDone(++done, count);
    progress.BytesDone(done_bytes, total_bytes());
    yield_and_check();
  }
  // Whatever the count beside said: at the end, what was packed is the total.
  progress.BytesDone(done_bytes, done_bytes);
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
