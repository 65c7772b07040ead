// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an archive strictly in sequence from any byte source and trusts
// nothing in it: every count and length is checked against what the source
// still holds (where it knows) before anything is allocated or written,
// memory stays bounded whatever the lengths claim, and every name must be a
// plain file name, on this system too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/bytes/byte_sink.h"
#include "platform/bytes/byte_source.h"

namespace ordnerpack {

// An entry as its header gives it.
struct ArchiveEntry {
  std::string name;  // UTF-8, safe as a file name in one folder
  std::int32_t content_length = 0;
};

class ArchiveReader {
 public:
  // `shown` names the archive in messages.
  ArchiveReader(ByteSource& archive, std::string shown);

  std::int32_t ReadCount();
  // Reads the entry's name and content length; the content comes next.
  ArchiveEntry ReadEntryHeader(std::int32_t number);
  void SkipContent(const ArchiveEntry& entry);
  // Large contents go from the source to `out` in blocks, with
  // `between_blocks` between them.
  void CopyContentTo(const ArchiveEntry& entry, ByteSink& out, const BlockHook& between_blocks);
  // The content of an entry of at most kBufferedContentLimit bytes, valid
  // until the next read.
  std::string_view ReadBufferedContent(const ArchiveEntry& entry);

 private:
  [[noreturn]] void ThrowDamaged(const std::string& what) const;
  [[noreturn]] void ThrowEndsEarly() const;
  std::string EntryLabel(const std::string& name = "") const;
  bool HoldsLess(std::int64_t length) const;
  // The next `n` bytes, not yet consumed; an archive that ends sooner is
  // damaged.
  const char* Peek(std::size_t n);

  ByteSource& in_;
  std::string shown_;
  std::int32_t count_ = 0;
  std::int32_t number_ = 0;
};

// Hands each entry of an archive to `visit`, in archive order, reading no
// content; throws Error when the archive is damaged, after the sound entries
// before the damage have been visited. `shown` names the archive in
// messages. ListArchiv of a path: unpack.h.
void ListArchiv(ByteSource& archive, const std::string& shown,
                const std::function<void(const ArchiveEntry&)>& visit);

}  // namespace ordnerpack
