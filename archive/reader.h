// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an archive strictly in sequence and trusts nothing in it: every count
// and length is checked against what the file still holds (where its size is
// known) before anything is allocated or written, memory stays bounded
// whatever the lengths claim, and every name must be a plain file name, on
// this system too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/input_file.h"

namespace ordnerpack {

class OutputFile;

struct ArchiveEntry {
  std::string name;  // UTF-8, safe as a file name in one folder
  std::int32_t content_length = 0;
};

class ArchiveReader {
 public:
  // `shown` names the archive in messages.
  ArchiveReader(InputFile& archive, std::string shown);

  std::int32_t ReadCount();
  // Reads the entry's name and content length; the content comes next.
  ArchiveEntry ReadEntryHeader(std::int32_t number);
  void SkipContent(const ArchiveEntry& entry);
  void CopyContentTo(const ArchiveEntry& entry, OutputFile& out, const BlockHook& between_blocks);
  // The content of an entry of at most kBufferedContentLimit bytes, valid
  // until the next read.
  std::string_view ReadBufferedContent(const ArchiveEntry& entry);

 private:
  [[noreturn]] void ThrowDamaged(const std::string& what) const;
  std::string EntryLabel(const std::string& name = "") const;
  // What the file still holds, where its size is known.
  std::optional<std::int64_t> Remaining() const;
  bool HoldsLess(std::int64_t length) const;
  // Makes the next `n` bytes available in the buffer.
  const char* Peek(std::size_t n);
  void Consume(std::size_t n);
  std::size_t Buffered() const { return end_ - begin_; }

  InputFile& in_;
  std::string shown_;
  std::int64_t position_ = 0;  // bytes of the archive consumed
  std::int32_t count_ = 0;
  std::int32_t number_ = 0;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

struct ListedEntry {
  std::string name;
  std::int32_t size;
};

// Hands each entry of an archive to `visit`, in archive order, reading no
// content; throws Error when the archive is damaged, after the sound entries
// before the damage have been visited.
void ListArchiv(const std::string& sArchiv, const std::function<void(const ListedEntry&)>& visit);
void ListArchiv(InputFile& archive, const std::string& shown,
                const std::function<void(const ListedEntry&)>& visit);

// The same, collected.
std::vector<ListedEntry> ListArchiv(const std::string& sArchiv);

}  // namespace ordnerpack
