// SPDX-License-Identifier: GPL-3.0-or-later
// Holds every open of a file in one folder until the test lets it through,
// so that a helper thread of the engine is caught in the middle of its work,
// for as long as the test likes: a fanotify permission mark on the folder
// (root only). Opens by the test's own thread are held too.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ordnerpack::testing {

class OpenGate {
 public:
  // The gate on `folder`, closed; none where this process may not mark it,
  // and `why_not` says why, for the skip message.
  static std::unique_ptr<OpenGate> Close(const std::string& folder, std::string& why_not);
  OpenGate(const OpenGate&) = delete;
  OpenGate& operator=(const OpenGate&) = delete;
  // Lets every open through.
  ~OpenGate();

  // Waits until `count` opens are held, or a few seconds have passed, then
  // for `quiet` more; returns how many are held.
  std::size_t AwaitHeld(std::size_t count,
                        std::chrono::milliseconds quiet = std::chrono::milliseconds(50));
  // The names of the files whose opens are held ("#…" for a new unnamed
  // file), in the order they came.
  const std::vector<std::string>& held() const { return names_; }
  // Lets the held open of `name` through; false where none is held.
  bool Allow(const std::string& name);
  // Lets the held opens through and every later one: the gate stays open.
  void Open();

 private:
  explicit OpenGate(int fanotify) : fanotify_(fanotify) {}
  // Collects the opens that come within `wait`.
  void Collect(std::chrono::milliseconds wait);

  int fanotify_;
  bool open_ = false;
  std::vector<int> held_;  // the descriptors of the held opens
  std::vector<std::string> names_;
};

}  // namespace ordnerpack::testing
