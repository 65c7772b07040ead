// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: arbitrary bytes as an archive, read by list and by a
// full unpack into a fresh destination. After each input nothing may exist
// outside that destination and no temporary file may be left in it; any
// failure must be an Error, never a crash.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "archive/format.h"
#include "archive/reader.h"
#include "archive/unpack.h"
#include "tests/support/quiet_progress.h"
#include "platform/files/codepage.h"
#include "platform/files/error.h"

namespace {

const std::string& Root() {
  static const std::string root = [] {
    char pattern[] = "/tmp/ordnerpack-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    return std::string(pattern);
  }();
  return root;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "archive_reader_fuzzer: %s\n", what.c_str());
  std::abort();
}

// The names the archive's entries would take, read independently of the
// engine, as far as the bytes hold whole entries.
std::set<std::string> EntryNames(const std::uint8_t* data, std::size_t size) {
  std::set<std::string> names;
  if (size < 4) return names;
  const std::int32_t count = ordnerpack::DecodeInt32(reinterpret_cast<const char*>(data));
  std::size_t at = 4;
  for (std::int32_t i = 0; i < count && at + 2 <= size; ++i) {
    const std::int16_t name_length =
        ordnerpack::DecodeInt16(reinterpret_cast<const char*>(data + at));
    at += 2;
    if (name_length < 0 || at + name_length + 4 > size) break;
    names.insert(ordnerpack::Cp1252ToUtf8(
        std::string(reinterpret_cast<const char*>(data + at), name_length)));
    at += name_length;
    const std::int32_t content_length =
        ordnerpack::DecodeInt32(reinterpret_cast<const char*>(data + at));
    at += 4;
    if (content_length < 0 || at + static_cast<std::size_t>(content_length) > size) break;
    at += static_cast<std::size_t>(content_length);
  }
  return names;
}

void CheckAfterRun(const std::string& dest, const std::set<std::string>& entry_names) {
  for (const auto& entry : std::filesystem::directory_iterator(Root())) {
    const std::string name = entry.path().filename().string();
    if (name != "archiv.dat" && name != "ziel") Fail("written outside the destination: " + name);
  }
  for (const auto& entry : std::filesystem::directory_iterator(dest)) {
    const std::string name = entry.path().filename().string();
    // Only entries of the archive may appear: a leftover temporary file would not be one.
    if (entry_names.count(name) == 0) Fail("not an entry of the archive: " + name);
    if (!entry.is_regular_file() || entry.is_symlink()) Fail("not a plain file: " + name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string archive = Root() + "/archiv.dat";
  const std::string dest = Root() + "/ziel";
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::filesystem::remove_all(dest);
  std::filesystem::create_directory(dest);

  bool listed = false;
  try {
    ordnerpack::ListArchiv(archive);
    listed = true;
  } catch (const ordnerpack::Error&) {
  }
  bool unpacked = false;
  ordnerpack::testing::QuietProgress services;
  try {
    ordnerpack::ExtractFilesFromArchiv(archive, dest, services);
    unpacked = true;
  } catch (const ordnerpack::Error&) {
  }
  // The reader is one: list and unpack must agree on whether the archive is sound
  // (unpacking may still fail for reasons of the destination, never here).
  if (listed != unpacked)
    Fail(listed ? "list accepted what unpack refused" : "unpack accepted what list refused");
  CheckAfterRun(dest, EntryNames(data, size));
  return 0;
}
