// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line of ordnerpack-cli on stderr, and the names -v shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/progress.h"
#include "platform/process/standard_streams.h"

namespace ordnerpack::cli {

// What a run shows on the terminal: a progress line on stderr, redrawn at
// most ten times a second and once at the end; with -v each finished file on
// its own line. A stop signal stops the run.
class ConsoleProgress : public Progress {
 public:
  static constexpr std::int64_t kRedrawEvery = 100000000;  // ns
  static constexpr std::size_t kKeptShown = 10;

  // `draws`: the progress line is shown (on a terminal only); `names_to`:
  // where -v names files (none without -v).
  ConsoleProgress(bool draws, std::optional<StandardStream> names_to);
  ~ConsoleProgress() override { EndProgressLine(); }
  ConsoleProgress(const ConsoleProgress&) = delete;
  ConsoleProgress& operator=(const ConsoleProgress&) = delete;

  void Starting(std::int32_t files) override { files_total_ = files; }
  void FileDone(std::int32_t done, std::int32_t total) override {
    files_done_ = done;
    files_total_ = total;
  }
  bool WantsByteTotal() const override { return draws_; }
  void BytesDone(std::int64_t done, std::int64_t total) override;
  void FileNamed(const std::string& name) override;
  void FileKept(const std::string& name) override {
    if (kept_shown_.size() < kKeptShown) kept_shown_.push_back(name);
  }
  void Yield() override {}
  bool StopRequested() override;

  // The last state of the line, then the line is closed.
  void Finish();
  void EndProgressLine();
  // The first files an unpack left as they were, for its closing message.
  const std::vector<std::string>& kept_shown() const { return kept_shown_; }

 private:
  void Draw(std::int64_t now, bool at_end);
  void ClearProgressLine();

  bool draws_;
  std::optional<StandardStream> names_to_;
  std::int64_t start_ = 0;
  std::int64_t last_draw_ = 0;
  std::int32_t files_done_ = 0;
  std::int32_t files_total_ = 0;
  std::int64_t bytes_done_ = 0;
  std::int64_t bytes_total_ = kUnknownTotal;
  std::size_t drawn_length_ = 0;
  bool line_open_ = false;
  std::vector<std::string> kept_shown_;
};

}  // namespace ordnerpack::cli
