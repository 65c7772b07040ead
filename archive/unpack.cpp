// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/unpack.h"

#include <deque>
#include <unordered_set>

#include "archive/format.h"
#include "archive/reader.h"
#include "archive/selection.h"
#include "platform/concurrency/ordered_files.h"
#include "platform/files/directory.h"
#include "platform/files/input_file.h"
#include "platform/files/output_file.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/file_names.h"
#include "platform/text/translate.h"

namespace ordnerpack {
namespace {

enum class EntryAction { kWrite, kPassOver, kKeep };

// Decided from the entry's name alone, before its content is read. A name
// taken later, before the entry's file is under it, still makes a kept file.
// When existing files are kept, `written` holds the keys (FileNameKey) of the
// names this run writes: such a file is there already while it is still on
// its way to its name, and so is one whose name differs only in case where
// the system does not tell them apart.
EntryAction DecideEntry(const ArchiveEntry& entry, const Directory& destination,
                        const ExtractOptions& options, std::unordered_set<std::string>& written) {
  if (options.selection != nullptr && !options.selection->Selects(entry.name)) {
    return EntryAction::kPassOver;
  }
  if (options.existing == ExistingFiles::kKeep) {
    std::string key = FileNameKey(entry.name);
    if (written.count(key) != 0 || destination.Holds(entry.name)) return EntryAction::kKeep;
    written.insert(std::move(key));
  }
  return EntryAction::kWrite;
}

// An entry gone through, until it is reported; one to write waits until the
// naming of its file tells whether it was written or kept.
struct PassedEntry {
  std::string name;
  EntryAction action;
};

}  // namespace

std::int32_t ExtractFilesFromArchiv(const std::string& sArchiv, const std::string& sDestDir,
                                    Progress& progress) {
  return ExtractFilesFromArchiv(sArchiv, sDestDir, ExtractOptions{}, progress).count;
}

ExtractResult ExtractFilesFromArchiv(const std::string& sArchiv, const std::string& sDestDir,
                                     const ExtractOptions& options, Progress& progress) {
  // Only a plain file is read here: whatever else is at the path, the one
  // message is that the archive does not exist.
  ArchiveInput archive = InputFile::ForArchive(sArchiv, ArchiveStreams::kRefuse);
  if (archive.kind != ArchiveKind::kPlainFile) throw ArchiveMissingError();
  return ExtractFilesFromInput(*archive.file, DisplayName(sArchiv), sDestDir, options, progress);
}

std::int32_t ExtractFilesFromInput(InputFile& archive, const std::string& shown,
                                   const std::string& sDestDir, Progress& progress) {
  return ExtractFilesFromInput(archive, shown, sDestDir, ExtractOptions{}, progress).count;
}

ExtractResult ExtractFilesFromInput(InputFile& archive, const std::string& shown,
                                    const std::string& sDestDir, const ExtractOptions& options,
                                    Progress& progress) {
  const std::string folder = WithTrailingSeparator(sDestDir);
  const Directory destination = options.create_destination
                                    ? Directory::CreateDestination(folder, sDestDir)
                                    : Directory::OpenDestination(folder, sDestDir);
  ArchiveReader reader(archive, shown);
  ExtractResult result;
  const std::int32_t count = result.count = reader.ReadCount();
  const std::int64_t total_bytes = archive.size().value_or(Progress::kUnknownTotal);
  progress.Starting(count);

  const auto yield_and_check = [&progress] {
    YieldAndCheckStop(progress, TrNoop("Das Entpacken wurde abgebrochen."));
  };
  const auto between_blocks = [&] {
    progress.BytesDone(archive.position(), total_bytes);
    yield_and_check();
  };
  // Entries are reported in archive order, one to write once its file is
  // under its name, or was dropped because the name was taken first.
  // Small files are created and written on writer threads and named in
  // archive order; a window of files and bytes bounds what is in flight.
  OrderedFiles committed(destination, OrderedFiles::WithinOpenFileLimit(OrderedFiles::Limits{}));
  std::deque<PassedEntry> passed;
  std::deque<bool> named;  // of the files named so far and not yet reported
  std::unordered_set<std::string> written;
  std::int32_t reported = 0;
  const auto report_passed = [&] {
    committed.TakeOutcomes(named);
    while (!passed.empty()) {
      PassedEntry& entry = passed.front();
      if (entry.action == EntryAction::kWrite) {
        if (named.empty()) break;
        if (!named.front()) entry.action = EntryAction::kKeep;
        named.pop_front();
      }
      if (entry.action == EntryAction::kWrite) {
        ++result.written;
        progress.FileNamed(entry.name);
      } else if (entry.action == EntryAction::kKeep) {
        ++result.kept;
        progress.FileKept(entry.name);
      }
      progress.FileDone(++reported, count);
      passed.pop_front();
    }
  };
  try {
    for (std::int32_t i = 1; i <= count; ++i) {
      ArchiveEntry entry = reader.ReadEntryHeader(i);
      const EntryAction action = DecideEntry(entry, destination, options, written);
      if (action == EntryAction::kWrite) {
        const auto if_taken = options.existing == ExistingFiles::kKeep
                                  ? OutputFile::IfTaken::kLeave
                                  : OutputFile::IfTaken::kReplace;
        std::string file_shown = DisplayName(folder + entry.name);
        if (entry.content_length <= kBufferedContentLimit) {
          const std::string_view content = reader.ReadBufferedContent(entry);
          committed.PushContent(entry.name, std::move(file_shown), content.data(), content.size(),
                                if_taken);
        } else {
          // A large file is copied here, in blocks, and named in its turn.
          auto output = std::make_unique<OutputFile>(destination, entry.name, std::move(file_shown),
                                                     if_taken);
          reader.CopyContentTo(entry, *output, between_blocks);
          committed.Push(std::move(output));
        }
      } else {
        reader.SkipContent(entry);
      }
      passed.push_back(PassedEntry{std::move(entry.name), action});
      report_passed();
      progress.BytesDone(archive.position(), total_bytes);
      yield_and_check();
    }
    committed.Finish();
  } catch (...) {
    // The entries before this one are kept; one of them that could not be
    // put under its name is the earlier failure, and the one to report.
    committed.Drain();
    report_passed();
    committed.RaiseFailure();
    throw;
  }
  report_passed();
  return result;
}

void ListArchiv(const std::string& sArchiv, const std::function<void(const ArchiveEntry&)>& visit) {
  const std::string shown = DisplayName(sArchiv);
  // TRANSLATORS: the start of messages about the archive file, as in "Die Archivdatei »a.dat«
  // kann nicht gelesen werden".
  InputFile archive = InputFile::OpenPlain(sArchiv, TrNoop("Die Archivdatei"));
  ListArchiv(archive, shown, visit);
}

std::vector<ArchiveEntry> ListArchiv(const std::string& sArchiv) {
  std::vector<ArchiveEntry> entries;
  ListArchiv(sArchiv, [&entries](const ArchiveEntry& entry) { entries.push_back(entry); });
  return entries;
}

}  // namespace ordnerpack
