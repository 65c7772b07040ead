// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/engine_fixture.h"

#include <filesystem>

#include "archive/pack.h"
#include "archive/unpack.h"
#include "platform/text/error.h"

namespace ordnerpack::testing {

// Runs the engine's pack and unpack on the fixture's own paths and rebuilds, from the source
// folder, the bytes and messages that a test compares with the result.
std::string ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

std::int32_t EngineTest::Pack(const std::string& mask) {
  return SaveFilesToArchiv(source_, archive_, mask, progress_);
}

std::int32_t EngineTest::Unpack(const std::string& dest) {
  return ExtractFilesFromArchiv(archive_, dest, progress_);
}

EngineTest::Names EngineTest::SourceOrder() const {
  Names names;
  // Left unsorted, unlike FolderNames: the iterator promises no particular order, and sorting
  // would lose the one that the expected archive depends on.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(source_))) {
    names.push_back(entry.path().filename().u8string());
  }
  return names;
}

std::string EngineTest::ArchiveOfSource() const {
  const Names names = SourceOrder();
  // Count and entries come from one listing, so they agree; an empty folder gives just four zero
  // bytes.
  std::string bytes = Int32(static_cast<std::int32_t>(names.size()));
  for (const auto& name : names) bytes += Entry(name, ReadFile(source_ + "/" + name));
  return bytes;
}

std::string EngineTest::Damaged(const std::string& what) const {
  return "Das Archiv »" + archive_ + "« ist beschädigt: " + what + ".";
}

}  // namespace ordnerpack::testing
