// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/concurrency/size_sum.h"

#include <string>

#include "platform/concurrency/file_looks.h"

namespace ordnerpack {

// A worker thread adds the sizes up in a local sum and publishes it once after the last file, so
// total() never shows a partial sum; the destructor sets the stop flag first and then joins.
SizeSum::SizeSum(const Directory& folder, const NameList& names) {
  // Without the thread (the system refused it) the total stays unknown.
  thread_.Start(1, [this, &folder, &names] { Run(folder, names); });
}

SizeSum::~SizeSum() {
  monitor_.Publish([this] { stop_.store(true, std::memory_order_release); });
  thread_.Join();
}

void SizeSum::Run(const Directory& folder, const NameList& names) {
  std::int64_t sum = 0;
  std::string name;
  for (const std::string_view listed : names) {
    // Checked before each file, so a stop waits for one look at most and leaves total_ at -1.
    if (stop_.load(std::memory_order_acquire)) return;
    name.assign(listed);
    sum += SizeAt(folder, name).value_or(0);
  }
  monitor_.Publish([&] { total_.store(sum, std::memory_order_release); });
}

}  // namespace ordnerpack
