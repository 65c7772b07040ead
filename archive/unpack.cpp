// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/unpack.h"

#include "archive/format.h"
#include "archive/reader.h"
#include "platform/files/codepage.h"
#include "platform/files/directory.h"
#include "platform/files/error.h"
#include "platform/files/file_handle.h"
#include "platform/files/input_file.h"
#include "platform/files/ordered_files.h"
#include "platform/files/output_file.h"
#include "platform/files/paths.h"

namespace ordnerpack {
namespace {

// Small files are created and written on writer threads and named in
// archive order; a window of files and bytes bounds what is in flight.
constexpr OrderedFiles::Limits kOrderedFiles{4, 64, 4U << 20};

}  // namespace

std::int32_t ExtractFilesFromArchiv(const std::string& sArchiv, const std::string& sDestDir,
                                    Progress& progress) {
  if (!IsPlainFile(sArchiv)) throw ArchiveMissingError();
  const std::string shown = DisplayName(sArchiv);
  InputFile archive = InputFile::OpenPlain(sArchiv, "Die Archivdatei");
  return ExtractFilesFromInput(archive, shown, sDestDir, progress);
}

std::int32_t ExtractFilesFromInput(InputFile& archive, const std::string& shown,
                                   const std::string& sDestDir, Progress& progress) {
  const std::string folder = WithTrailingSeparator(sDestDir);
  const Directory destination = Directory::OpenDestination(folder, sDestDir);
  ArchiveReader reader(archive, shown);
  const std::int32_t count = reader.ReadCount();

  const auto yield_and_check = [&progress] {
    YieldAndCheckStop(progress, "Das Entpacken wurde abgebrochen.");
  };
  // A file is reported done once it is under its name, in order.
  OrderedFiles committed(destination, OrderedFiles::WithinOpenFileLimit(kOrderedFiles));
  std::int32_t reported = 0;
  const auto report_committed = [&] {
    while (static_cast<std::size_t>(reported) < committed.committed()) {
      progress.FileDone(++reported, count);
    }
  };
  try {
    for (std::int32_t i = 1; i <= count; ++i) {
      const ArchiveEntry entry = reader.ReadEntryHeader(i);
      std::string file_shown = DisplayName(folder + entry.name);
      if (entry.content_length <= kBufferedContentLimit) {
        const std::string_view content = reader.ReadBufferedContent(entry);
        committed.PushContent(entry.name, std::move(file_shown), content.data(), content.size());
      } else {
        // A large file is copied here, in blocks, and named in its turn.
        auto output = std::make_unique<OutputFile>(destination, entry.name, std::move(file_shown));
        reader.CopyContentTo(entry, *output, yield_and_check);
        committed.Push(std::move(output));
      }
      report_committed();
      yield_and_check();
    }
    committed.Finish();
  } catch (...) {
    // The entries before this one are kept; one of them that could not be
    // put under its name is the earlier failure, and the one to report.
    committed.Drain();
    report_committed();
    committed.RaiseFailure();
    throw;
  }
  report_committed();
  return count;
}

}  // namespace ordnerpack
