// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/writer.h"

#include <algorithm>

namespace ordnerpack {

void ArchiveWriter::WriteCount(std::int32_t count) { EncodeInt32(buffer_->Extend(4), count); }

// Never flushes: at most kFlushThreshold - 1 bytes are pending here, and kRoom leaves space for
// this header and a small content behind it.
void ArchiveWriter::WriteEntryHeader(std::string_view stored_name, std::int32_t content_length) {
  EncodeInt16(buffer_->Extend(2), static_cast<std::int16_t>(stored_name.size()));
  buffer_->Append(stored_name.data(), stored_name.size());
  EncodeInt32(buffer_->Extend(4), content_length);
}

bool ArchiveWriter::WriteContent(ByteSource& content, std::int64_t size,
                                 const BlockHook& between_blocks) {
  if (size <= kBufferedContentLimit) {
    // One byte more than expected tells a file that grew since it was
    // opened; a short read of a regular file is its end, so one read
    // usually does.
    const auto expected = static_cast<std::size_t>(size);
    const std::size_t start = buffer_->size();
    // An empty file still asks for one byte, so growth from 0 shows as got = 1.
    const std::size_t got = content.Read(buffer_->Extend(expected + 1), expected + 1,
                                         std::max<std::size_t>(expected, 1));
    buffer_->Truncate(start + got);
    if (got != expected) return false;
    if (buffer_->size() >= PendingBytes::kFlushThreshold) Flush();
    return true;
  }
  // CopyTo writes to the sink directly, so the pending header must have reached it first and no
  // background write may still be running.
  Flush();
  writes_.Wait();
  if (content.CopyTo(out_, size, between_blocks) != size) return false;
  char extra = 0;
  return content.Read(&extra, 1, 1) == 0;
}

void ArchiveWriter::WriteBufferedContent(std::string_view content) {
  buffer_->Append(content.data(), content.size());
  if (buffer_->size() >= PendingBytes::kFlushThreshold) Flush();
}

void ArchiveWriter::Finish() {
  Flush();
  writes_.Wait();
}

// Hands the full buffer to the background thread and fills the other, which is emptied at once;
// the write started before must therefore have ended when Start returns.
void ArchiveWriter::Flush() {
  if (buffer_->size() == 0) return;
  writes_.Start(buffer_->data(), buffer_->size());
  buffer_ = buffer_ == &buffers_[0] ? &buffers_[1] : &buffers_[0];
  buffer_->Truncate(0);
}

}  // namespace ordnerpack
