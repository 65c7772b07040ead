// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes in memory as a source and as a sink: an archive read or written
// without a file, as the tests and the fuzzer do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bytes/byte_sink.h"
#include "platform/bytes/byte_source.h"

namespace ordnerpack {

// Reads bytes that must outlive it. Peek shows everything that is left, so
// that nothing is copied on the way.
class MemorySource : public ByteSource {
 public:
  // Whether the source tells how much is left; a stream does not.
  enum class Length { kKnown, kUnknown };

  explicit MemorySource(std::string_view bytes, Length length = Length::kKnown)
      : bytes_(bytes), length_known_(length == Length::kKnown) {}

  std::string_view Peek(std::size_t /*n*/) override { return bytes_.substr(consumed_); }
  void Consume(std::size_t n) override { consumed_ += n; }
  std::optional<std::int64_t> remaining() const override {
    if (!length_known_) return std::nullopt;
    return static_cast<std::int64_t>(bytes_.size() - consumed_);
  }

  std::size_t consumed() const { return consumed_; }

 private:
  std::string_view bytes_;
  bool length_known_;
  std::size_t consumed_ = 0;
};

// Gathers what is written in a string.
class MemorySink : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { bytes_.append(data, size); }

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace ordnerpack
