// SPDX-License-Identifier: GPL-3.0-or-later
// Writes an archive strictly in sequence into any byte sink: the entry
// count, then for each entry its header and its content. Small pieces gather
// in memory and go out in large writes; a large content goes from its source
// to the sink in one copy (between two files without passing through memory
// where the system can).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "archive/format.h"
#include "platform/bytes/byte_sink.h"
#include "platform/bytes/byte_source.h"
#include "platform/concurrency/background_writes.h"

namespace ordnerpack {

// Bytes on their way into the archive. Its room is fixed and large enough
// for what can come between two flushes, so nothing is moved or cleared
// before a file's content is read straight into it.
class PendingBytes {
 public:
  // Pending bytes go out once they reach this size.
  static constexpr std::size_t kFlushThreshold = 1 << 20;
  static constexpr std::size_t kRoom =
      kFlushThreshold + kMaxNameLength + kBufferedContentLimit + 64;

  char* Extend(std::size_t n) {
    char* at = data_.get() + size_;
    size_ += n;
    return at;
  }
  void Append(const char* bytes, std::size_t n) { std::memcpy(Extend(n), bytes, n); }
  void Truncate(std::size_t size) { size_ = size; }
  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> data_{new char[kRoom]};
  std::size_t size_ = 0;
};

class ArchiveWriter {
 public:
  explicit ArchiveWriter(ByteSink& out) : out_(out), writes_(out) {}

  void WriteCount(std::int32_t count);
  // The entry's name, already in the archive's code page and at most
  // kMaxNameLength bytes, and its content length; the content comes next.
  void WriteEntryHeader(std::string_view stored_name, std::int32_t content_length);
  // Appends all that is left of `content`, which must be exactly `size`
  // bytes; false when it holds more or fewer (a file that changed since it
  // was opened), and the archive is then of no use.
  [[nodiscard]] bool WriteContent(ByteSource& content, std::int64_t size,
                                  const BlockHook& between_blocks);
  // Appends a content of at most kBufferedContentLimit bytes read already.
  void WriteBufferedContent(std::string_view content);
  // Writes what is pending: the sink then holds the whole archive.
  void Finish();

 private:
  // Starts writing what is pending; the next bytes gather in the other buffer.
  void Flush();

  ByteSink& out_;
  // One buffer is written on the writes' thread while the other fills; the
  // writes end before the buffers go.
  PendingBytes buffers_[2];
  PendingBytes* buffer_ = &buffers_[0];
  BackgroundWrites writes_;
};

}  // namespace ordnerpack
