// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
  std::optional<std::int64_t> total() {
    return monitor_.Read([this] { return total_; });
  }

 private:
  void Run(const Directory& folder, const NameList& names);

  Monitor monitor_;
  bool stop_ = false;                  // the destructor sets it; guarded by monitor_
  std::optional<std::int64_t> total_;  // the thread sets it at the end; guarded by monitor_
  Workers thread_;
};

}  // namespace ordnerpack
