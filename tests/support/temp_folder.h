// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the tests: a fresh folder per test, whole-file I/O, and
// archive bytes built by hand.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ordnerpack::testing {

// A new folder under $TMPDIR (or /tmp; on Windows the user's folder for
// temporary files), removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  // The same under `base` instead.
  explicit TempFolder(const std::string& base);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Creates a subfolder and returns its path.
  std::string MakeFolder(const std::string& name) const;

 private:
  std::string path_;
};

// Paths and names are UTF-8 on every system.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// Names in a folder (without "." and ".."), sorted.
std::vector<std::string> FolderNames(const std::string& folder);
// Names of every file below `root`, recursive, relative ("a/b"), sorted.
std::vector<std::string> TreeNames(const std::string& root);

// The rights of the file at `path` in a form that reads well in a failed
// check, and those a new file gets on this system: the mode as four octal
// digits, 0666 less the umask (POSIX); its attributes, the archive flag
// alone (Windows: neither hidden nor system nor read-only).
std::string RightsOf(const std::string& path);
std::string RightsOfANewFile();

// Archive fields written out byte by byte, little-endian, two's complement;
// independent of the engine's own encoder, so that a fault there shows.
std::string Int16(std::int16_t v);
std::string Int32(std::int32_t v);
std::string Entry(const std::string& stored_name, const std::string& content);
std::string ArchiveBytes(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace ordnerpack::testing
