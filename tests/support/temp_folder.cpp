// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/temp_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace ordnerpack::testing {

namespace {

// Creates and removes a test's folder and gives file rights as octal text. An unset or empty
// TMPDIR falls back to /tmp.
std::string DefaultBase() {
  const char* base = std::getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

}  // namespace

TempFolder::TempFolder() : TempFolder(DefaultBase()) {}

TempFolder::TempFolder(const std::string& base) {
  // mkdtemp replaces the six X in place, so the pattern must be a writable string.
  std::string pattern = base + "/ordnerpack-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Errors land in `ec`, as a destructor must not throw.
  std::error_code ec;
  // Tests make files read-only; give the owner the rights back before removing.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // chmod follows links and would change a target outside the folder. A closed subfolder gets
    // its rights back before the iterator steps into it.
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

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat looks at the link itself, so a dangling link exists.
  return ::lstat(path.c_str(), &st) == 0;
}

std::string RightsOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "missing";
  char octal[8];
  // The mask drops the file type: 0100644 becomes "0644".
  std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return octal;
}

std::string RightsOfANewFile() {
  // The umask can only be read by setting it, so it is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", 0666U & ~static_cast<unsigned>(mask));
  return octal;
}

}  // namespace ordnerpack::testing
