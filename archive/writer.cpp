// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/writer.h"

#include <algorithm>

#include "platform/files/codepage.h"
#include "platform/files/error.h"
#include "platform/files/output_file.h"

namespace ordnerpack {
namespace {

[[noreturn]] void ThrowChanged(const std::string& file) {
  throw Error("Die Datei " + Quoted(DisplayName(file)) +
              " hat sich während des Packens verändert; das Archiv wurde nicht geschrieben.");
}

}  // namespace

void ArchiveWriter::WriteCount(std::int32_t count) { EncodeInt32(buffer_->Extend(4), count); }

void ArchiveWriter::WriteEntryHeader(const std::string& stored_name, std::int32_t content_length) {
  EncodeInt16(buffer_->Extend(2), static_cast<std::int16_t>(stored_name.size()));
  buffer_->Append(stored_name.data(), stored_name.size());
  EncodeInt32(buffer_->Extend(4), content_length);
}

void ArchiveWriter::WriteContent(InputFile& in, std::int64_t size, const std::string& file,
                                 const BlockHook& between_blocks) {
  if (size <= kBufferedContentLimit) {
    // One byte more than expected tells a file that grew since it was
    // opened; a short read of a regular file is its end, so one read
    // usually does.
    const auto expected = static_cast<std::size_t>(size);
    const std::size_t start = buffer_->size();
    const std::size_t got =
        in.Read(buffer_->Extend(expected + 1), expected + 1, std::max<std::size_t>(expected, 1));
    buffer_->Truncate(start + got);
    if (got != expected) ThrowChanged(file);
    if (buffer_->size() >= PendingBytes::kFlushThreshold) Flush();
    return;
  }
  Flush();
  writes_.Wait();
  in.CopyTo(out_, size, between_blocks);
  char extra = 0;
  if (in.Read(&extra, 1) != 0) ThrowChanged(file);
}

void ArchiveWriter::WriteBufferedContent(std::string_view content) {
  buffer_->Append(content.data(), content.size());
  if (buffer_->size() >= PendingBytes::kFlushThreshold) Flush();
}

void ArchiveWriter::Finish() {
  Flush();
  writes_.Wait();
  out_.Commit();
}

void ArchiveWriter::Flush() {
  if (buffer_->size() == 0) return;
  writes_.Start(buffer_->data(), buffer_->size());
  buffer_ = buffer_ == &buffers_[0] ? &buffers_[1] : &buffers_[0];
  buffer_->Truncate(0);
}

}  // namespace ordnerpack
