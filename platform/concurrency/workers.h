// SPDX-License-Identifier: GPL-3.0-or-later
// The one place that starts threads. Every helper thread of a run starts
// here, with every signal blocked (SignalsBlocked), so that signals stay with
// the thread that runs the handlers. The system may refuse a thread (the
// user's limit of processes, no memory for its stack); that is no failure:
// Start says how many it started, and the pool does with fewer, or does the
// work on its caller's thread, and the run goes on.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace ordnerpack {

class Workers {
 public:
  Workers() = default;
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  // Joins every worker: the owner must have made them return before (its
  // stop flag, monitor.h rule 7).
  ~Workers() { Join(); }

  // Starts up to `count` more workers, each running `body`; returns how many
  // the system allowed, 0 … count.
  std::size_t Start(std::size_t count, const std::function<void()>& body);
  // The workers started and not yet joined.
  std::size_t size() const { return threads_.size(); }
  bool empty() const { return threads_.empty(); }
  // Waits until every worker has returned.
  void Join();

 private:
  std::vector<std::thread> threads_;  // the owner's thread alone starts and joins them
};

// Starts `body` on a thread that nobody joins: it must own everything it
// touches, as it may outlive its starter. False where the system refuses the
// thread.
bool StartDetached(std::function<void()> body);

}  // namespace ordnerpack
