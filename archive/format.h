// SPDX-License-Identifier: GPL-3.0-or-later
// The archive file: a 32-bit entry count, then per entry a 16-bit name
// length, the name in Windows-1252, a 32-bit content length and the content.
// Little-endian, signed, unaligned, nothing after the last entry.
#pragma once

#include <cstdint>
#include <string>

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

inline void AppendInt16(std::string& out, std::int16_t value) {
  const auto u = static_cast<std::uint16_t>(value);
  out += static_cast<char>(u & 0xFF);
  out += static_cast<char>(u >> 8);
}

inline void AppendInt32(std::string& out, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((u >> shift) & 0xFF);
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
bool IsSafeStoredName(const std::string& stored_name);

}  // namespace ordnerpack
