// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/concurrency/monitor.h"
#include "platform/concurrency/workers.h"
#include "platform/files/directory.h"
#include "platform/files/listing.h"

namespace ordnerpack {

// Adds up the sizes of the listed files of a folder on a thread of its own,
// so that a caller who shows a total pays nothing for it on its own path: a
// look at every file's size costs a pack of many small files a good part of
// its time. The thread is joined by the destructor; where the system refuses
// it, the total stays unknown.
class SizeSum {
 public:
  // `folder` and `names` must outlive this.
  SizeSum(const Directory& folder, const NameList& names);
  SizeSum(const SizeSum&) = delete;
  SizeSum& operator=(const SizeSum&) = delete;
  ~SizeSum();

  // The sum once every file has been looked at (one that cannot be counts
  // 0); none before, and none without the thread.
  std::optional<std::int64_t> total() const {
    const std::int64_t total = total_.load(std::memory_order_acquire);
    if (total < 0) return std::nullopt;
    return total;
  }

 private:
  void Run(const Directory& folder, const NameList& names);

  // Nobody waits here; the two atomics (monitor.h rule 1) go through the
  // monitor all the same, so that a waiter added later is woken.
  Monitor monitor_;
  std::atomic<bool> stop_{false};        // the destructor sets it (Publish)
  std::atomic<std::int64_t> total_{-1};  // the thread sets it at the end (Publish); -1: none yet
  Workers thread_;
};

}  // namespace ordnerpack
