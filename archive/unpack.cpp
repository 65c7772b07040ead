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

namespace ordnerpack {

std::int32_t ExtractFilesFromArchiv(const std::string& sArchiv, const std::string& sDestDir,
                                    Progress& progress) {
  if (!IsPlainFile(sArchiv)) throw ArchiveMissingError();
  const std::string shown = DisplayName(sArchiv);
  InputFile archive = InputFile::OpenPlain(sArchiv, ArchiveReadFailed(shown));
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
  CommitQueue committed;
  try {
    for (std::int32_t i = 1; i <= count; ++i) {
      const ArchiveEntry entry = reader.ReadEntryHeader(i);
      auto output =
          std::make_unique<OutputFile>(destination, entry.name, DisplayName(folder + entry.name));
      reader.CopyContentTo(entry, *output, yield_and_check);
      committed.Push(std::move(output));
      progress.FileDone(i, count);
      yield_and_check();
    }
  } catch (...) {
    // An earlier entry that could not be put under its name is the failure
    // to report; otherwise the entries before this one are kept.
    committed.Finish();
    throw;
  }
  committed.Finish();
  return count;
}

}  // namespace ordnerpack
