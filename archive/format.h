// SPDX-License-Identifier: GPL-3.0-or-later
// The archive file: a 32-bit entry count, then per entry a 16-bit name
// length, the name in Windows-1252, a 32-bit content length and the content.
// Little-endian, signed, unaligned, nothing after the last entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ordnerpack {

constexpr std::int32_t kMaxNameLength = 32767;
constexpr std::int64_t kMaxContentLength = 2147483647;
constexpr std::int64_t kMaxEntryCount = 2147483647;
constexpr std::int64_t kCountSize = 4;
constexpr std::int64_t kNameLengthSize = 2;
constexpr std::int64_t kContentLengthSize = 4;

// Contents up to this size are moved through memory in one piece; larger
// ones are copied in bounded blocks between the files.
constexpr std::int64_t kBufferedContentLimit = 64LL * 1024;

// Writes the little-endian bytes of `value` to `out` (2 and 4 bytes).
inline void EncodeInt16(char* out, std::int16_t value) {
  const auto u = static_cast<std::uint16_t>(value);
  out[0] = static_cast<char>(u & 0xFF);
  out[1] = static_cast<char>(u >> 8);
}

inline void EncodeInt32(char* out, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

inline std::int16_t DecodeInt16(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
}

inline std::int32_t DecodeInt32(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  const std::uint32_t u =
      static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return static_cast<std::int32_t>(u);
}

// A stored name may become a file of the destination folder and nothing else:
// not empty, not "." or "..", no "\", "/", ":" or NUL. Packing refuses the
// names unpacking would refuse.
bool IsSafeStoredName(std::string_view stored_name);

}  // namespace ordnerpack
