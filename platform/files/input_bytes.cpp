// SPDX-License-Identifier: GPL-3.0-or-later
// InputFile as a byte source, the same on every system: what Peek read
// ahead is taken first, then the file itself is read or copied by the
// system's own part (input_file.cpp).
#include <algorithm>
#include <cstring>

#include "platform/files/input_file.h"
#include "platform/files/output_file.h"
#include "platform/files/read_failure.h"

namespace ordnerpack {
namespace {

// Peek reads at least this much at once.
constexpr std::size_t kReadAheadBlock = std::size_t{256} * 1024;

}  // namespace

std::string InputFile::read_failed() const { return ReadFailedText(noun_, shown_); }

InputFile InputFile::OpenPlain(const std::string& path, const char* noun) {
  return OpenPlain(Directory::Current(), path, path, noun);
}

std::string_view InputFile::Peek(std::size_t n) {
  if (AheadSize() < n) {
    // Keep what is still unread, then fill up; a stream is waited for only
    // until the bytes asked for are there.
    if (ahead_begin_ > 0) {
      std::memmove(ahead_.data(), ahead_.data() + ahead_begin_, AheadSize());
      ahead_end_ -= ahead_begin_;
      ahead_begin_ = 0;
    }
    const std::size_t room = std::max(n, kReadAheadBlock);
    if (ahead_.size() < room) ahead_.resize(room);
    ahead_end_ +=
        ReadFromFile(ahead_.data() + ahead_end_, ahead_.size() - ahead_end_, n - ahead_end_);
  }
  return {ahead_.data() + ahead_begin_, AheadSize()};
}

std::optional<std::int64_t> InputFile::remaining() const {
  if (!size_) return std::nullopt;
  return *size_ - position_ + static_cast<std::int64_t>(AheadSize());
}

std::size_t InputFile::TakeAhead(char* data, std::size_t size) {
  const std::size_t n = std::min(AheadSize(), size);
  if (n > 0) std::memcpy(data, ahead_.data() + ahead_begin_, n);
  ahead_begin_ += n;
  return n;
}

// A file of known size is skipped by moving the position; anything else is
// read through.
void InputFile::SkipInFile(std::int64_t length) {
  if (size_) {
    position_ += length;
    return;
  }
  char buffer[64 * 1024];
  while (length > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(length, sizeof buffer));
    const std::size_t got = ReadFromFile(buffer, want, want);
    if (got == 0) ThrowShortRead(read_failed());
    length -= static_cast<std::int64_t>(got);
  }
}

std::size_t InputFile::Read(char* data, std::size_t size, std::size_t at_least) {
  const std::size_t taken = TakeAhead(data, size);
  if (taken >= at_least || taken == size) return taken;
  return taken + ReadFromFile(data + taken, size - taken, at_least - taken);
}

std::int64_t InputFile::Skip(std::int64_t length) {
  const auto ahead = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(AheadSize()), length));
  ahead_begin_ += ahead;
  SkipInFile(length - static_cast<std::int64_t>(ahead));
  return length;
}

std::int64_t InputFile::CopyTo(ByteSink& sink, std::int64_t length,
                               const BlockHook& between_blocks) {
  // What was read ahead goes out first.
  const auto ahead = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(AheadSize()), length));
  if (ahead > 0) sink.Write(ahead_.data() + ahead_begin_, ahead);
  ahead_begin_ += ahead;
  const std::int64_t rest = length - static_cast<std::int64_t>(ahead);
  if (auto* file = dynamic_cast<OutputFile*>(&sink)) {
    CopyToFile(*file, rest, between_blocks);
    return length;
  }
  const std::int64_t copied = ByteSource::CopyTo(sink, rest, between_blocks);
  if (copied < rest) ThrowShortRead(read_failed());
  return length;
}

}  // namespace ordnerpack
