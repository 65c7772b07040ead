// SPDX-License-Identifier: GPL-3.0-or-later
// What the engine tests share: a caller that records what a run reports, a
// helper that turns a failure into its message, and a fixture with a fresh
// folder holding a source, a destination and the place of an archive.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/progress.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack::testing {

struct ProgressReport {
  std::int32_t done, total;
  bool operator==(const ProgressReport& o) const { return done == o.done && total == o.total; }
};

class RecordingProgress : public Progress {
 public:
  void FileDone(std::int32_t done, std::int32_t total) override {
    reports.push_back({done, total});
  }
  void Yield() override {
    ++yields;
    if (on_yield) on_yield();
  }
  bool StopRequested() override { return stop; }

  std::vector<ProgressReport> reports;
  int yields = 0;
  bool stop = false;
  std::function<void()> on_yield;
};

// Runs `operation` and returns the message of the Error it throws, or ""
// when it succeeds. Anything thrown that is not an Error passes through, so
// the test fails on it.
std::string ErrorOf(const std::function<void()>& operation);

// tmp_/quelle, tmp_/ziel and tmp_/archiv.dat (not yet written).
class EngineTest : public ::testing::Test {
 protected:
  using Names = std::vector<std::string>;

  // Packs source_ into archive_.
  std::int32_t Pack(const std::string& mask = "*.*");
  // Unpacks archive_ into `dest`.
  std::int32_t Unpack(const std::string& dest);
  std::int32_t Unpack() { return Unpack(dest_); }
  std::string PackError(const std::string& mask = "*.*") {
    return ErrorOf([&] { Pack(mask); });
  }
  std::string UnpackError() {
    return ErrorOf([&] { Unpack(); });
  }
  // The names of source_ in the order the folder yields them, which is the
  // order a pack stores them in.
  Names SourceOrder() const;
  // The archive that packing source_ must give: every file in folder order,
  // its name stored as it is (for ASCII names, where both are the same bytes).
  std::string ArchiveOfSource() const;
  // "Das Archiv »archive_« ist beschädigt: <what>."
  std::string Damaged(const std::string& what) const;

  TempFolder tmp_;  // first: the members below live in it
  std::string source_ = tmp_.MakeFolder("quelle");
  std::string dest_ = tmp_.MakeFolder("ziel");
  std::string archive_ = tmp_ / "archiv.dat";
  RecordingProgress progress_;
};

}  // namespace ordnerpack::testing
