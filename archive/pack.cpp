// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/pack.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "archive/format.h"
#include "archive/writer.h"
#include "platform/concurrency/coming_files.h"
#include "platform/concurrency/cores.h"
#include "platform/concurrency/file_looks.h"
#include "platform/concurrency/size_sum.h"
#include "platform/concurrency/workers.h"
#include "platform/files/at_path.h"
#include "platform/files/directory.h"
#include "platform/files/input_file.h"
#include "platform/files/listing.h"
#include "platform/files/output_file.h"
#include "platform/files/paths.h"
#include "platform/process/descriptors.h"
#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {
namespace {

constexpr std::size_t kNamesShown = 10;
constexpr const char* kStopped = TrNoop("Das Packen wurde abgebrochen.");

// Why a name cannot be stored, given its stored form (none where it has
// none), as the end of a sentence, or "".
std::string NameProblem(const std::optional<std::string>& stored) {
  // TRANSLATORS: the reasons below follow a file name, as in "Der Name der
  // Datei »a?b« lässt sich nicht im Zeichensatz Windows-1252 speichern."
  if (!stored) return Tr("lässt sich nicht im Zeichensatz Windows-1252 speichern");
  if (stored->size() > static_cast<std::size_t>(kMaxNameLength)) {
    return Tr("ist zu lang für ein Archiv (höchstens 32767 Zeichen)");
  }
  if (!IsSafeStoredName(*stored)) {
    return Tr("enthält »\\« oder »:« und wäre unter Windows ein Pfad statt eines Dateinamens");
  }
  return "";
}

// The names as the archive stores them, each converted once, when it is
// checked. Most names are the same bytes in both forms (ASCII); only the
// others are kept, so that a long listing costs no second copy of itself.
class StoredNames {
 public:
  void Add(std::size_t index, std::string_view host_name, const std::string& stored) {
    if (stored == host_name) return;
    indexes_.push_back(index);
    names_.Add(stored);
  }
  // The stored form of name `index`, whose host form is `host_name`.
  std::string_view At(std::size_t index, std::string_view host_name) const {
    const auto at = std::lower_bound(indexes_.begin(), indexes_.end(), index);
    if (at == indexes_.end() || *at != index) return host_name;
    return names_[static_cast<std::size_t>(at - indexes_.begin())];
  }

 private:
  std::vector<std::size_t> indexes_;  // ascending
  NameList names_;
};

// The listing, complete and checked before the archive is touched.
struct CheckedListing {
  NameList names;
  StoredNames stored;
};

// Every name is checked before anything is written, and every offending file
// is named in the one message, so that a user can mend them all at once.
StoredNames CheckNames(const NameList& names, const std::string& folder) {
  StoredNames stored_names;
  std::vector<std::string> shown;
  std::size_t offending = 0;
  std::string single;
  std::size_t next = 0;
  for (const std::string_view name : names) {
    const std::size_t index = next++;
    // Most names are stored as they are: no conversion, nothing kept.
    if (name.size() <= static_cast<std::size_t>(kMaxNameLength) && IsAscii(name) &&
        IsSafeStoredName(name)) {
      continue;
    }
    const auto stored = Utf8ToCp1252(std::string(name));
    const std::string problem = NameProblem(stored);
    if (problem.empty()) {
      stored_names.Add(index, name, *stored);
      continue;
    }
    std::string file = Quoted(DisplayName(folder + std::string(name)));
    // TRANSLATORS: %1 is the file's quoted name, %2 the reason it cannot be
    // stored, such as "ist zu lang für ein Archiv (höchstens 32767 Zeichen)".
    if (++offending == 1) single = Format(Tr("Der Name der Datei %1 %2."), {file, problem});
    if (shown.size() < kNamesShown) shown.push_back(file.append(": ").append(problem + "."));
  }
  if (offending == 0) return stored_names;
  if (offending == 1) throw Error(single);
  std::string message =
      // TRANSLATORS: %1 is the number of file names, at least 2; the names and their reasons
      // follow on lines of their own.
      Format(TrN("%1 Dateiname lässt sich nicht in einem Archiv speichern; das Archiv wurde nicht "
                 "geschrieben:",
                 "%1 Dateinamen lassen sich nicht in einem Archiv speichern; das Archiv wurde "
                 "nicht geschrieben:",
                 offending),
             {std::to_string(offending)});
  for (const auto& line : shown) message += "\n" + line;
  if (offending > shown.size()) {
    // TRANSLATORS: ends the list of names; %1 is the number of names not
    // shown.
    message += "\n" + Format(Tr("… und %1 weitere."), {std::to_string(offending - shown.size())});
  }
  throw Error(message);
}

[[noreturn]] void ThrowChanged(const std::string& file) {
  // TRANSLATORS: %1 is the file's quoted name.
  throw Error(Format(Tr("Die Datei %1 hat sich während des Packens verändert; das Archiv wurde "
                        "nicht geschrieben."),
                     {Quoted(DisplayName(file))}));
}

// Returns the content length; `between_blocks` gets the bytes of this file
// read so far.
std::int64_t PackFile(const Directory& source, const std::string& folder, const std::string& name,
                      std::string_view stored_name, ArchiveWriter& writer,
                      const std::function<void(std::int64_t)>& between_blocks) {
  const std::string file = folder + name;
  // TRANSLATORS: the start of messages about a file to pack, as in "Die Datei »a.txt« kann
  // nicht gelesen werden".
  InputFile in = InputFile::OpenPlain(source, name, file, TrNoop("Die Datei"));
  const std::int64_t size = *in.size();
  if (size > kMaxContentLength) {
    // TRANSLATORS: %1 is the file's quoted name, %2 its size in bytes.
    throw Error(Format(Tr("Die Datei %1 ist mit %2 Bytes zu groß für ein Archiv (höchstens "
                          "2147483647 Bytes)."),
                       {Quoted(DisplayName(file)), std::to_string(size)}));
  }
  writer.WriteEntryHeader(stored_name, static_cast<std::int32_t>(size));
  if (!writer.WriteContent(in, size, [&] { between_blocks(in.position()); })) ThrowChanged(file);
  return size;
}

// Reader threads for the cores this process may use: all but the two that
// the packer and the archive's writer keep busy, from kFewestReaders up to
// kMostReaders. Fewer than four leave the packer waiting even on one or two
// cores, as a reader sleeps in its system calls as much as it computes; and
// beyond eight, readers of one folder only queue for it (its entry in the
// name cache, which every open and close of a watched folder's file takes).
constexpr unsigned kFewestReaders = 4;
constexpr unsigned kMostReaders = 8;

unsigned ReadersFor(unsigned cores) {
  return std::clamp(cores > 2 ? cores - 2 : 0U, kFewestReaders, kMostReaders);
}

// The packer's own descriptors beside those it holds from the start: the
// file it reads, and one for the archive's commit.
constexpr std::size_t kPackerDescriptors = 2;

// Reader threads for the coming files: a bounded window of files and bytes,
// so that memory stays small whatever the folder. Each reader holds a
// descriptor while it looks at a file, and the folder's watch one more.
// Under a low limit of open files (ulimit -n) the readers get only what the
// packer can spare; with too little there are none, and the packer reads
// every file itself.
ComingFiles::Limits ComingFilesWithinOpenFileLimit() {
  ComingFiles::Limits limits;
  limits.largest = kBufferedContentLimit;
  limits.readers = ReadersFor(UsableCores());
  std::size_t spare = FreeDescriptors(kPackerDescriptors + limits.readers + 1);
  spare = spare > kPackerDescriptors ? spare - kPackerDescriptors : 0;
  limits.readers =
      spare < 2 ? 0U : static_cast<unsigned>(std::min<std::size_t>(limits.readers, spare - 1));
  return limits;
}

// Descriptors that must be free for the watch to start during the listing:
// under a tight limit of open files the listing and the packer come first.
constexpr std::size_t kFreeForWatchAhead = 16;

// The watch on a folder with many names, started on a thread of its own
// while the rest of the folder is listed: the system marks every name of
// the folder as watched, which takes about as long as listing them. The
// folder is opened for it then, once the listing has shown that it can be
// read, and is the one the readers read from. Where the thread or the
// descriptors cannot be had, the readers' owner starts the watch after the
// listing instead.
class WatchAhead {
 public:
  explicit WatchAhead(const std::string& folder) : path_(folder) {}
  WatchAhead(const WatchAhead&) = delete;
  WatchAhead& operator=(const WatchAhead&) = delete;

  // Called by the listing once it has many names.
  void Start() {
    if (!FolderWatch::Available() || FreeDescriptors(kFreeForWatchAhead) < kFreeForWatchAhead) {
      return;
    }
    try {
      folder_.emplace(Directory::Open(path_));
    } catch (const Error&) {
      return;  // opened again after the listing, which then says why not
    }
    thread_.Start(1, [this] { watch_ = FolderWatch::Start(*folder_); });
  }
  // The folder opened for the watch, or none.
  std::optional<Directory> TakeFolder() {
    thread_.Join();
    return std::move(folder_);
  }
  // The watch, once started; none where it was not.
  std::unique_ptr<FolderWatch> TakeWatch() {
    thread_.Join();
    return std::move(watch_);
  }

 private:
  const std::string path_;
  std::optional<Directory> folder_;
  std::unique_ptr<FolderWatch> watch_;  // the thread's until it is joined
  Workers thread_;
};

CheckedListing ListAndCheck(const std::string& folder, const std::string& sPattern,
                            const std::optional<FileId>& archive, WatchAhead& ahead) {
  const FileMask mask(sPattern);
  CheckedListing listing{ListPlainFiles(folder, mask, archive, [&ahead] { ahead.Start(); }), {}};
  listing.stored = CheckNames(listing.names, folder);
  if (listing.names.size() > static_cast<std::uint64_t>(kMaxEntryCount)) {
    throw Error(
        // TRANSLATORS: %1 is the folder's quoted name.
        Format(Tr("Der Ordner %1 enthält zu viele Dateien."), {Quoted(DisplayName(folder))}));
  }
  return listing;
}

std::int32_t WriteArchive(const std::string& folder, const CheckedListing& listing,
                          OutputFile& archive, Progress& progress, WatchAhead& ahead) {
  const NameList& names = listing.names;
  const auto count = static_cast<std::int32_t>(names.size());
  const auto yield_and_check = [&progress] { YieldAndCheckStop(progress, kStopped); };
  std::optional<Directory> opened_ahead = ahead.TakeFolder();
  const Directory source = opened_ahead ? std::move(*opened_ahead) : Directory::Open(folder);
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
  // Reader threads look at the coming files while this loop packs them.
  const auto name_at = [&names](std::size_t i) { return names[i]; };
  ComingFiles coming(source, names.size(), name_at, ComingFilesWithinOpenFileLimit(),
                     ahead.TakeWatch());
  std::int32_t done = 0;
  for (const std::string_view name : names) {
    const auto index = static_cast<std::size_t>(done);
    const std::string host_name(name);
    const std::string_view stored_name = listing.stored.At(index, name);
    if (const auto content = coming.Take(index)) {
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
  archive.Commit();
  return count;
}

}  // namespace

std::int32_t SaveFilesToArchiv(const std::string& sPath, const std::string& sArchiv,
                               const std::string& sPattern, Progress& progress) {
  const std::string folder = WithTrailingSeparator(sPath);
  WatchAhead ahead(folder);
  const CheckedListing listing = ListAndCheck(folder, sPattern, IdentityOf(sArchiv), ahead);
  // A stop during a long listing takes effect before the archive is touched.
  if (progress.StopRequested()) throw CancelledError(Tr(kStopped));
  const auto archive = OutputFile::ForArchive(sArchiv);
  return WriteArchive(folder, listing, *archive, progress, ahead);
}

std::int32_t SaveFilesToOutput(const std::string& sPath, OutputFile& archive,
                               const std::string& sPattern, Progress& progress) {
  const std::string folder = WithTrailingSeparator(sPath);
  WatchAhead ahead(folder);
  const CheckedListing listing = ListAndCheck(folder, sPattern, archive.id(), ahead);
  if (progress.StopRequested()) throw CancelledError(Tr(kStopped));
  return WriteArchive(folder, listing, archive, progress, ahead);
}

}  // namespace ordnerpack
