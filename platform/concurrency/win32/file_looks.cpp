// SPDX-License-Identifier: GPL-3.0-or-later
// The coming files on Windows: no folder watch, so no file is read ahead of
// its turn (the packer reads each one itself, as it would without a watch on
// Linux), and no page-cache hint; only the size sum looks at the files.
#include "platform/concurrency/file_looks.h"

#include <windows.h>

#include "platform/files/win32/long_path.h"

namespace ordnerpack {

std::optional<std::int64_t> SizeAt(const Directory& folder, const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  const std::string path = folder.path() + name;
  if (::GetFileAttributesExW(win32::LongPath(path).c_str(), GetFileExInfoStandard, &data) == 0) {
    return std::nullopt;
  }
  return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::unique_ptr<FolderWatch> FolderWatch::Start(const Directory& /*folder*/) { return nullptr; }

bool FolderWatch::Available() { return false; }

void FolderWatch::LookFromThisThread() {}

bool FolderWatch::Unchanged(const std::string& /*name*/) { return false; }

void FolderWatch::CollectChanges() { all_changed_ = true; }

ComingFile ComingFile::Open(const Directory& folder, std::string name) {
  return ComingFile(folder, std::move(name));
}

ComingFile ComingFile::Look(const Directory& folder, std::string name) {
  return ComingFile(folder, std::move(name));
}

bool ComingFile::ChangesOnlyThroughItsName(std::uint64_t /*device*/) const { return false; }

bool ComingFile::ReadWhole(char* /*into*/) { return false; }

bool ComingFile::Hint(std::int64_t /*bytes*/) { return true; }

void ComingFile::Take(const void* /*look*/) {}

}  // namespace ordnerpack
