// SPDX-License-Identifier: GPL-3.0-or-later
// Where threads of a pipeline wait for each other. Small files take a few
// microseconds each, less than a sleep and a wake-up through the kernel cost,
// so a waiter first looks again for a short while and sleeps only when the
// other side is really behind; a change wakes sleepers only when there are
// any, so that a pipeline in step makes no system call for its hand-overs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ordnerpack {

class WaitPoint {
 public:
  // Returns once `ready()` is true. `ready` reads only atomics (or state the
  // caller's own thread owns); it is called often.
  template <typename Ready>
  void Wait(const Ready& ready) {
    for (int spin = 0; spin < kSpins; ++spin) {
      if (ready()) return;
      if (spin % 64 == 63) std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    sleepers_.fetch_add(1);
    while (!ready()) changed_.wait(lock);
    sleepers_.fetch_sub(1);
  }

  // Call after every change that may make a waiter's `ready()` true.
  void Changed() {
    // The waiter counts itself before it looks, the changer changes before it
    // counts: one of the two sees the other.
    if (sleepers_.load() == 0) return;
    { const std::lock_guard<std::mutex> lock(mutex_); }
    changed_.notify_all();
  }

 private:
  static constexpr int kSpins = 2048;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<int> sleepers_{0};
};

}  // namespace ordnerpack
