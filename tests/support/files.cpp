// SPDX-License-Identifier: GPL-3.0-or-later
// The helpers of temp_folder.h that are the same on every system; paths and
// names are UTF-8 on each.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/temp_folder.h"

namespace ordnerpack::testing {

namespace fs = std::filesystem;

// Moves whole files between disk and strings, lists folders, and builds archive bytes by hand.
// File contents pass in binary mode, so no byte is changed on the way. Listings are sorted, which
// makes them comparable whatever order the file system gives. The archive builders stack up:
// ArchiveBytes writes a count and then calls Entry, which uses Int16 and Int32, and both of these
// end in LittleEndian.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(fs::u8path(path), std::ios::binary);
  // Without this throw a missing file would look like an empty one.
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::u8path(folder))) {
    names.push_back(entry.path().filename().u8string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> TreeNames(const std::string& root) {
  std::vector<std::string> names;
  const fs::path from = fs::u8path(root);
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    names.push_back(fs::relative(entry.path(), from).generic_u8string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// The low `width` bytes of `value`, lowest first.
std::string LittleEndian(std::uint32_t value, int width) {
  // 258 with width 2 gives 258 % 256 = 2, then 1: bytes 02 01.
  std::string bytes;
  for (int i = 0; i < width; ++i) {
    bytes += static_cast<char>(value % 256);
    value /= 256;
  }
  return bytes;
}

}  // namespace

std::string Int16(std::int16_t v) {
  // A negative value is stored as its two's complement: -1 is FF FF.
  return LittleEndian(v < 0 ? 65536U - static_cast<std::uint32_t>(-v) : v, 2);
}

std::string Int32(std::int32_t v) {
  // Widened first, so that adding 2^32 cannot overflow: -2 becomes 4294967294, stored as FE FF FF
  // FF.
  const std::int64_t wide = v;
  return LittleEndian(static_cast<std::uint32_t>(wide < 0 ? wide + 4294967296LL : wide), 4);
}

std::string Entry(const std::string& stored_name, const std::string& content) {
  // Lengths count bytes, not characters. Entry("a", "xy") is 01 00 61 02 00 00 00 78 79.
  return Int16(static_cast<std::int16_t>(stored_name.size())) + stored_name +
         Int32(static_cast<std::int32_t>(content.size())) + content;
}

std::string ArchiveBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string bytes = Int32(static_cast<std::int32_t>(entries.size()));
  for (const auto& [name, content] : entries) bytes += Entry(name, content);
  return bytes;
}

}  // namespace ordnerpack::testing
