// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/unpack.h"

#include "archive/reader.h"
#include "platform/files/codepage.h"
#include "platform/files/commit_queue.h"
#include "platform/files/directory.h"
#include "platform/files/error.h"
#include "platform/files/file_handle.h"
#include "platform/files/input_file.h"
#include "platform/files/output_file.h"
#include "platform/files/paths.h"
#include "platform/files/translate.h"

namespace ordnerpack {

std::int32_t ExtractFilesFromArchiv(const std::string& sArchiv, const std::string& sDestDir,
                                    Progress& progress) {
  if (!IsPlainFile(sArchiv)) throw ArchiveMissingError();
  const std::string shown = DisplayName(sArchiv);
  // TRANSLATORS: the start of messages about the archive file, as in "Die Archivdatei »a.dat«
  // kann nicht gelesen werden".
  InputFile archive = InputFile::OpenPlain(sArchiv, TrNoop("Die Archivdatei"));
  return ExtractFilesFromInput(archive, shown, sDestDir, progress);
}

std::int32_t ExtractFilesFromInput(InputFile& archive, const std::string& shown,
                                   const std::string& sDestDir, Progress& progress) {
  const std::string folder = WithTrailingSeparator(sDestDir);
  const Directory destination = Directory::OpenDestination(folder, sDestDir);
  ArchiveReader reader(archive, shown);
  const std::int32_t count = reader.ReadCount();

  const auto yield_and_check = [&progress] {
    YieldAndCheckStop(progress, TrNoop("Das Entpacken wurde abgebrochen."));
  };
  // A file is reported done once it is under its name, in order.
  CommitQueue committed;
  std::int32_t reported = 0;
  const auto report_committed = [&] {
    while (static_cast<std::size_t>(reported) < committed.committed()) {
      progress.FileDone(++reported, count);
    }
  };
  try {
    for (std::int32_t i = 1; i <= count; ++i) {
      const ArchiveEntry entry = reader.ReadEntryHeader(i);
      auto output =
          std::make_unique<OutputFile>(destination, entry.name, DisplayName(folder + entry.name));
      reader.CopyContentTo(entry, *output, yield_and_check);
      committed.Push(std::move(output));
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
