// Helpers shared by the tests: a fresh folder per test, whole-file I/O, and
// window services that record what the engine sends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/window_services.h"

namespace ordnerpack::testing {

// A new folder under $TMPDIR (or /tmp), removed with everything in it.
class TempFolder {
 public:
  TempFolder();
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

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// Names in a folder (without "." and ".."), sorted.
std::vector<std::string> FolderNames(const std::string& folder);
// Names of every file below `root`, recursive, relative, sorted.
std::vector<std::string> TreeNames(const std::string& root);

// Archive bytes built by hand, the way the format defines them.
std::string Int16(std::int16_t v);
std::string Int32(std::int32_t v);
std::string Entry(const std::string& stored_name, const std::string& content);
std::string ArchiveBytes(const std::vector<std::pair<std::string, std::string>>& entries);

struct ProgressReport {
  std::int32_t value, min, max;
  bool show_percent;
  bool operator==(const ProgressReport& o) const {
    return value == o.value && min == o.min && max == o.max && show_percent == o.show_percent;
  }
};

class RecordingServices : public WindowServices {
 public:
  void ReportProgress(std::int32_t nValue, std::int32_t nMin, std::int32_t nMax,
                      bool bShowPercent) override {
    reports.push_back({nValue, nMin, nMax, bShowPercent});
  }
  void PumpEvents() override {
    ++pumps;
    if (on_pump) on_pump();
  }
  void ShowMessage(const std::string& text, MessageIcon icon) override {
    messages.push_back(text);
    icons.push_back(icon);
  }
  bool CancelRequested() const override { return cancel; }

  std::vector<ProgressReport> reports;
  std::vector<std::string> messages;
  std::vector<MessageIcon> icons;
  int pumps = 0;
  bool cancel = false;
  std::function<void()> on_pump;
};

}  // namespace ordnerpack::testing
