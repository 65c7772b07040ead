// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes read strictly in sequence, from a file, a stream or memory. A reader
// looks ahead with Peek and moves on with Consume, so that it decodes each
// field where it lies; content passes on with Read, Skip and CopyTo, which a
// source may do without a copy through memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/bytes/byte_sink.h"

namespace ordnerpack {

// Called between blocks of a long copy; may throw to stop the copy.
using BlockHook = std::function<void()>;

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // The next bytes, at least `n` of them, fewer only where the source ends (a
  // stream is waited for until they are there); nothing is consumed. The
  // view holds until the next call of Peek, Read, Skip or CopyTo.
  virtual std::string_view Peek(std::size_t n) = 0;
  // Moves on by `n` of the bytes the last Peek showed.
  virtual void Consume(std::size_t n) = 0;
  // The bytes still to come; none where nobody knows (a stream).
  virtual std::optional<std::int64_t> remaining() const = 0;

  // The three below work through Peek and Consume; a source that can move
  // bytes without them overrides them. Each counts what it moved, fewer only
  // where the source ends; a source that knows why it ended early (a file
  // that cannot be read) raises its own Error instead.

  // Reads up to `size` bytes into `data`, waiting for at least `at_least`.
  virtual std::size_t Read(char* data, std::size_t size, std::size_t at_least);
  // Passes over `length` bytes.
  virtual std::int64_t Skip(std::int64_t length);
  // Moves `length` bytes into `sink`, calling `between_blocks` after each
  // block but the last.
  virtual std::int64_t CopyTo(ByteSink& sink, std::int64_t length, const BlockHook& between_blocks);

 protected:
  ByteSource() = default;
  ByteSource(const ByteSource&) = default;
  ByteSource& operator=(const ByteSource&) = default;

 private:
  // The most the plain forms ask Peek for at once.
  static constexpr std::size_t kBlock = std::size_t{256} * 1024;
  static std::size_t BlockOf(std::int64_t length) {
    return static_cast<std::size_t>(std::min<std::int64_t>(length, kBlock));
  }
};

inline std::size_t ByteSource::Read(char* data, std::size_t size, std::size_t at_least) {
  const std::string_view bytes = Peek(std::min(at_least, size));
  const std::size_t n = std::min(bytes.size(), size);
  if (n > 0) std::memcpy(data, bytes.data(), n);
  Consume(n);
  return n;
}

inline std::int64_t ByteSource::Skip(std::int64_t length) {
  std::int64_t skipped = 0;
  while (skipped < length) {
    const std::size_t want = BlockOf(length - skipped);
    const std::size_t n = std::min(Peek(want).size(), want);
    if (n == 0) break;
    Consume(n);
    skipped += static_cast<std::int64_t>(n);
  }
  return skipped;
}

inline std::int64_t ByteSource::CopyTo(ByteSink& sink, std::int64_t length,
                                       const BlockHook& between_blocks) {
  std::int64_t copied = 0;
  while (copied < length) {
    const std::size_t want = BlockOf(length - copied);
    const std::string_view bytes = Peek(want);
    const std::size_t n = std::min(bytes.size(), want);
    if (n == 0) break;
    sink.Write(bytes.data(), n);
    Consume(n);
    copied += static_cast<std::int64_t>(n);
    if (copied < length && between_blocks) between_blocks();
  }
  return copied;
}

}  // namespace ordnerpack
