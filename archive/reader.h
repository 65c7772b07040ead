// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an archive strictly in sequence and trusts nothing in it: every count
// and length is checked against what the file still holds before anything is
// allocated or written, and every name must be a plain file name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/file_system.h"

namespace ordnerpack {

struct ArchiveEntry {
  std::string name;  // UTF-8, safe as a file name in one folder
  std::int32_t content_length = 0;
};

class ArchiveReader {
 public:
  explicit ArchiveReader(std::string archive);

  std::int32_t ReadCount();
  // Reads the entry's name and content length; the content comes next.
  ArchiveEntry ReadEntryHeader(std::int32_t number);
  void SkipContent(const ArchiveEntry& entry);
  void CopyContentTo(const ArchiveEntry& entry, int out_fd, const std::string& write_what,
                     const BlockHook& between_blocks);

 private:
  [[noreturn]] void ThrowDamaged(const std::string& what) const;
  std::string EntryLabel(const std::string& name = "") const;
  std::int64_t Remaining() const { return size_ - position_; }
  // Makes [position_, position_ + n) available in the buffer.
  const char* Peek(std::size_t n);

  std::string archive_;
  std::string read_failed_;  // "Die Archivdatei »…« kann nicht gelesen werden"
  FileHandle handle_;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
  std::int32_t count_ = 0;
  std::int32_t number_ = 0;
  std::vector<char> buffer_;
  std::int64_t buffer_start_ = 0;
  std::size_t buffer_length_ = 0;
};

struct ListedEntry {
  std::string name;
  std::int32_t size;
};

// Hands each entry of an archive to `visit`, in archive order, reading no
// content; throws Error when the archive is damaged, after the sound entries
// before the damage have been visited.
void ListArchiv(const std::string& sArchiv, const std::function<void(const ListedEntry&)>& visit);

// The same, collected.
std::vector<ListedEntry> ListArchiv(const std::string& sArchiv);

}  // namespace ordnerpack
