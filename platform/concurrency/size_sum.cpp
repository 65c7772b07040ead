// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/concurrency/size_sum.h"

#include <sys/stat.h>

#include <string>

#include "platform/concurrency/thread_start.h"

namespace ordnerpack {

SizeSum::SizeSum(const Directory& folder, const NameList& names) {
  // Without the thread (the system refused it) the total stays unknown.
  TryStartThread(thread_, [this, &folder, &names] { Run(folder, names); });
}

SizeSum::~SizeSum() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

void SizeSum::Run(const Directory& folder, const NameList& names) {
  std::int64_t sum = 0;
  std::string name;
  for (const std::string_view listed : names) {
    if (stop_.load(std::memory_order_relaxed)) return;
    name.assign(listed);
    struct stat st {};
    if (::fstatat(folder.fd(), name.c_str(), &st, 0) == 0) sum += st.st_size;
  }
  total_.store(sum, std::memory_order_release);
}

}  // namespace ordnerpack
