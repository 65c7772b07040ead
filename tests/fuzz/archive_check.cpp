// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fuzz/archive_check.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "archive/format.h"
#include "archive/reader.h"
#include "archive/unpack.h"
#include "platform/bytes/memory_bytes.h"
#include "platform/text/error.h"
#include "tests/fuzz/host_names.h"
#include "tests/support/quiet_progress.h"
#include "tests/support/windows_1252.h"

namespace ordnerpack::fuzzing {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

struct ParsedEntry {
  std::string name;  // UTF-8, as the file will be called
  std::string content;
};

// What the bytes say, read here field by field.
struct Reading {
  std::vector<ParsedEntry> entries;  // the sound entries before the first fault
  bool sound = false;                // no fault up to the last counted entry
};

// Little-endian two's complement, read byte by byte.
std::int64_t Signed(const std::string& bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
  const std::uint64_t half = std::uint64_t{1} << (8 * width - 1);
  return value >= half ? static_cast<std::int64_t>(value) - static_cast<std::int64_t>(2 * half)
                       : static_cast<std::int64_t>(value);
}

// A stored name may only become a file of the destination folder.
bool IsPlainName(const std::string& stored) {
  return !stored.empty() && stored != "." && stored != ".." &&
         stored.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

Reading Read(const std::string& bytes) {
  Reading reading;
  if (bytes.size() < 4) return reading;
  const std::int64_t count = Signed(bytes, 0, 4);
  if (count < 0) return reading;
  std::size_t at = 4;
  for (std::int64_t i = 0; i < count; ++i) {
    if (bytes.size() - at < 2) return reading;
    const std::int64_t name_length = Signed(bytes, at, 2);
    at += 2;
    if (name_length < 0 || bytes.size() - at < static_cast<std::size_t>(name_length)) {
      return reading;
    }
    const std::string stored = bytes.substr(at, static_cast<std::size_t>(name_length));
    at += static_cast<std::size_t>(name_length);
    if (bytes.size() - at < 4) return reading;
    const std::int64_t content_length = Signed(bytes, at, 4);
    at += 4;
    if (content_length < 0 || bytes.size() - at < static_cast<std::size_t>(content_length)) {
      return reading;
    }
    const std::string name = testing::Windows1252ToUtf8(stored);
    if (!IsPlainName(stored) || !HostNameIsPlain(name)) return reading;
    reading.entries.push_back({name, bytes.substr(at, static_cast<std::size_t>(content_length))});
    at += static_cast<std::size_t>(content_length);
  }
  reading.sound = true;
  return reading;
}

// The destination after the first `n` entries: names that are one file on
// this system make one file, under the first of them, with the content of
// the last.
Files FilesAfter(const std::vector<ParsedEntry>& entries, std::size_t n) {
  std::map<std::string, std::pair<std::string, std::string>> by_key;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string name = HostFileName(entries[i].name);
    auto& file = by_key.try_emplace(HostKey(name), name, "").first->second;
    file.second = entries[i].content;
  }
  Files files;
  for (const auto& [key, file] : by_key) files[file.first] = file.second;
  return files;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The destination as it is; nullopt (with `problem` set) if it holds
// anything but plain files.
std::optional<Files> FilesIn(const std::string& folder, std::string& problem) {
  Files files;
  for (const auto& entry : fs::directory_iterator(fs::u8path(folder))) {
    const std::string name = entry.path().filename().u8string();
    if (entry.is_symlink() || !entry.is_regular_file()) {
      problem = "not a plain file in the destination: " + name;
      return std::nullopt;
    }
    files[name] = ReadWhole(entry.path());
  }
  return files;
}

std::string Describe(const Files& files) {
  std::string text = "{";
  for (const auto& [name, content] : files) {
    text += " " + name + " (" + std::to_string(content.size()) + " bytes)";
  }
  return text + " }";
}

// Whether the entries `got` are those of `expected`: the same names, sizes
// and, where `got` has them, contents.
bool SameEntries(const std::vector<ParsedEntry>& got, const std::vector<ParsedEntry>& expected,
                 bool with_content) {
  if (got.size() != expected.size()) return false;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i].name != expected[i].name) return false;
    if (with_content ? got[i].content != expected[i].content
                     : got[i].content.size() != expected[i].content.size()) {
      return false;
    }
  }
  return true;
}

// Each entry as list gives it, also before a failure; the content stands
// for its size alone.
void ListInMemory(const std::string& bytes, MemorySource::Length length,
                  std::vector<ParsedEntry>& listed) {
  MemorySource source(bytes, length);
  ListArchiv(source, "archiv.dat", [&listed](const ArchiveEntry& entry) {
    listed.push_back(
        {entry.name, std::string(static_cast<std::size_t>(entry.content_length), ' ')});
  });
}

// Each entry with its content, as a reader hands them out (small ones in
// its buffer, large ones copied into a sink), also before a failure.
void ReadInMemory(const std::string& bytes, MemorySource::Length length,
                  std::vector<ParsedEntry>& read) {
  MemorySource source(bytes, length);
  ArchiveReader reader(source, "archiv.dat");
  const std::int32_t count = reader.ReadCount();
  for (std::int32_t i = 1; i <= count; ++i) {
    const ArchiveEntry entry = reader.ReadEntryHeader(i);
    if (entry.content_length <= kBufferedContentLimit) {
      read.push_back({entry.name, std::string(reader.ReadBufferedContent(entry))});
    } else {
      MemorySink sink;
      reader.CopyContentTo(entry, sink, {});
      read.push_back({entry.name, sink.bytes()});
    }
  }
}

std::string CheckInMemory(const std::string& bytes, const Reading& reading,
                          MemorySource::Length length) {
  const bool known = length == MemorySource::Length::kKnown;
  const std::string from = known ? " from memory" : " from a stream in memory";
  // Entries given before a failure: the sound ones before the damage; with
  // a known length the archive may be refused before the first.
  const auto as_expected = [&](const std::vector<ParsedEntry>& got, bool with_content) {
    return SameEntries(got, reading.entries, with_content) ||
           (known && !reading.sound && got.empty());
  };

  std::vector<ParsedEntry> listed;
  bool list_failed = false;
  try {
    ListInMemory(bytes, length, listed);
  } catch (const Error&) {
    list_failed = true;
  }
  if (list_failed == reading.sound) {
    return (reading.sound ? "list refused a sound archive" : "list accepted a damaged archive") +
           from;
  }
  if (!as_expected(listed, false)) {
    return "list gave " + std::to_string(listed.size()) + " entries other than expected" + from;
  }

  std::vector<ParsedEntry> read;
  bool read_failed = false;
  try {
    ReadInMemory(bytes, length, read);
  } catch (const Error&) {
    read_failed = true;
  }
  if (read_failed == reading.sound) {
    return (reading.sound ? "reading refused a sound archive"
                          : "reading accepted a damaged archive") +
           from;
  }
  if (!as_expected(read, true)) {
    return "reading gave " + std::to_string(read.size()) + " entries other than expected" + from;
  }
  return "";
}

}  // namespace

std::string CheckReading(const std::string& bytes) {
  const Reading reading = Read(bytes);
  for (const auto length : {MemorySource::Length::kKnown, MemorySource::Length::kUnknown}) {
    std::string problem = CheckInMemory(bytes, reading, length);
    if (!problem.empty()) return problem;
  }
  return "";
}

std::string CheckArchive(const std::string& bytes, const std::string& root) {
  if (std::string problem = CheckReading(bytes); !problem.empty()) return problem;
  const std::string archive = root + "/archiv.dat";
  const std::string dest = root + "/ziel";
  {
    std::ofstream out(fs::u8path(archive), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return "cannot write " + archive;
  }
  fs::remove_all(fs::u8path(dest));
  fs::create_directory(fs::u8path(dest));
  const Reading reading = Read(bytes);

  // The entries an unpack gets through: it stops at a name too long for a
  // file of this file system, even in a sound archive.
  std::size_t writable = reading.entries.size();
  for (std::size_t i = 0; i < reading.entries.size(); ++i) {
    if (!HostNameFits(reading.entries[i].name)) {
      writable = i;
      break;
    }
  }
  const bool unpacks = reading.sound && writable == reading.entries.size();

  std::vector<ArchiveEntry> listed;
  bool list_failed = false;
  try {
    listed = ListArchiv(archive);
  } catch (const Error&) {
    list_failed = true;
  }
  if (list_failed == reading.sound) {
    return reading.sound ? "list refused a sound archive" : "list accepted a damaged archive";
  }
  if (reading.sound) {
    if (listed.size() != reading.entries.size()) return "list gave a different number of entries";
    for (std::size_t i = 0; i < listed.size(); ++i) {
      if (listed[i].name != reading.entries[i].name ||
          static_cast<std::size_t>(listed[i].content_length) != reading.entries[i].content.size()) {
        return "list gave entry " + std::to_string(i + 1) + " as " + listed[i].name;
      }
    }
  }

  testing::QuietProgress progress;
  bool unpack_failed = false;
  std::int32_t count = 0;
  try {
    count = ExtractFilesFromArchiv(archive, dest, progress);
  } catch (const Error&) {
    unpack_failed = true;
  }
  if (unpack_failed == unpacks) {
    return unpacks ? "unpack refused an archive it can write"
                   : "unpack accepted what it cannot write";
  }
  if (unpacks && static_cast<std::size_t>(count) != reading.entries.size()) {
    return "unpack returned " + std::to_string(count);
  }

  for (const auto& entry : fs::directory_iterator(fs::u8path(root))) {
    const std::string name = entry.path().filename().u8string();
    if (name != "archiv.dat" && name != "ziel") return "written outside the destination: " + name;
  }
  std::string problem;
  const auto files = FilesIn(dest, problem);
  if (!files) return problem;
  const bool as_expected = unpacks
                               ? *files == FilesAfter(reading.entries, writable)
                               : *files == FilesAfter(reading.entries, writable) || files->empty();
  if (!as_expected) {
    return "the destination holds " + Describe(*files) + ", expected " +
           Describe(FilesAfter(reading.entries, writable));
  }
  return "";
}

}  // namespace ordnerpack::fuzzing
