// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/progress.h"
#include "archive/reader.h"

namespace ordnerpack {

class EntrySelection;
class InputFile;

// What an unpack does where a file of an entry's name already exists.
enum class ExistingFiles {
  kReplace,  // the entry's file replaces it
  // It stays as it is, bytes and times, also when it takes the name while
  // the entry is written; Progress::FileKept names it.
  kKeep,
};

struct ExtractOptions {
  ExistingFiles existing = ExistingFiles::kReplace;
  // Only the entries it selects are written (it marks the operands that
  // matched); every entry when there is none.
  EntrySelection* selection = nullptr;
  // A missing destination folder is created with its missing parents.
  bool create_destination = false;
};

struct ExtractResult {
  std::int32_t count = 0;    // the entries the archive holds
  std::int32_t written = 0;  // files of the run's own put under their names
  std::int32_t kept = 0;     // entries whose name was taken before their file was under it
};

// Writes every entry of the archive `sArchiv` as a file into `sDestDir` and
// returns the number of entries. A missing archive is raised as
// ArchiveMissingError ("Das Archiv existiert nicht!"). Each file appears
// under its name only when complete, also against signals and SIGKILL; a
// failure or a stop (Error) keeps the files of the entries before it.
std::int32_t ExtractFilesFromArchiv(const std::string& sArchiv, const std::string& sDestDir,
                                    Progress& progress);
// The same with a choice of entries and of what happens to existing files.
// Whether an entry is written is decided before its content is read.
ExtractResult ExtractFilesFromArchiv(const std::string& sArchiv, const std::string& sDestDir,
                                     const ExtractOptions& options, Progress& progress);

// The same from an archive that is already open (standard input); `shown`
// names it in messages.
std::int32_t ExtractFilesFromInput(InputFile& archive, const std::string& shown,
                                   const std::string& sDestDir, Progress& progress);
ExtractResult ExtractFilesFromInput(InputFile& archive, const std::string& shown,
                                    const std::string& sDestDir, const ExtractOptions& options,
                                    Progress& progress);

// Hands each entry of the archive file `sArchiv` to `visit`, as ListArchiv
// of a byte source does (reader.h).
void ListArchiv(const std::string& sArchiv, const std::function<void(const ArchiveEntry&)>& visit);
// The same, collected.
std::vector<ArchiveEntry> ListArchiv(const std::string& sArchiv);

}  // namespace ordnerpack
