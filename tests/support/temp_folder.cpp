// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/temp_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ordnerpack::testing {

namespace {

std::string DefaultBase() {
  const char* base = std::getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

}  // namespace

TempFolder::TempFolder() : TempFolder(DefaultBase()) {}

TempFolder::TempFolder(const std::string& base) {
  std::string pattern = base + "/ordnerpack-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Tests make files read-only; give the owner the rights back before removing.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_symlink()) ::chmod(it->path().c_str(), 0755);
  }
  ::chmod(path_.c_str(), 0755);
  std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::MakeFolder(const std::string& name) const {
  std::string p = *this / name;
  std::filesystem::create_directories(p);
  return p;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> TreeNames(const std::string& root) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    names.push_back(std::filesystem::relative(entry.path(), root).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// The low `width` bytes of `value`, lowest first.
std::string LittleEndian(std::uint32_t value, int width) {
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
  const std::int64_t wide = v;
  return LittleEndian(static_cast<std::uint32_t>(wide < 0 ? wide + 4294967296LL : wide), 4);
}

std::string Entry(const std::string& stored_name, const std::string& content) {
  return Int16(static_cast<std::int16_t>(stored_name.size())) + stored_name +
         Int32(static_cast<std::int32_t>(content.size())) + content;
}

std::string ArchiveBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string bytes = Int32(static_cast<std::int32_t>(entries.size()));
  for (const auto& [name, content] : entries) bytes += Entry(name, content);
  return bytes;
}

}  // namespace ordnerpack::testing
