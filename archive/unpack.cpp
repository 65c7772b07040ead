// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/unpack.h"

#include "archive/reader.h"
#include "platform/files/codepage.h"
#include "platform/files/error.h"
#include "platform/files/file_system.h"

namespace ordnerpack {

std::int32_t ExtractFilesFromArchiv(const std::string& sArchiv, const std::string& sDestDir,
                                    Progress& progress) {
  if (!IsPlainFile(sArchiv)) throw ArchiveMissingError();
  const std::string folder = WithTrailingSeparator(sDestDir);
  ArchiveReader reader(sArchiv);
  const std::int32_t count = reader.ReadCount();
  const Directory destination = Directory::Open(folder);

  const auto pump_and_check = [&progress] {
    YieldAndCheckStop(progress, "Das Entpacken wurde abgebrochen.");
  };
  for (std::int32_t i = 1; i <= count; ++i) {
    const ArchiveEntry entry = reader.ReadEntryHeader(i);
    const std::string shown = DisplayName(folder + entry.name);
    // A new name is written in place (a rename per file would double the cost
    // of many small files); an existing one is replaced through a temporary file.
    PendingFile output(destination, entry.name, shown, PendingFile::Placement::kInPlaceWhenNew);
    reader.CopyContentTo(entry, output.fd(),
                         "Die Datei " + Quoted(shown) + " kann nicht geschrieben werden",
                         pump_and_check);
    output.Commit();
    progress.FileDone(i, count);
    pump_and_check();
  }
  return count;
}

}  // namespace ordnerpack
