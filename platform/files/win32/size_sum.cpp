// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/size_sum.h"

#include <windows.h>

#include <string>

#include "platform/files/thread_start.h"
#include "platform/files/win32/long_path.h"

namespace ordnerpack {

// Sums the listed files' sizes on a separate thread, which holds `folder` and `names` by
// reference: both must outlive it.
SizeSum::SizeSum(const Directory& folder, const NameList& names) {
  // Without the thread (the system refused it) the total stays unknown.
  TryStartThread(thread_, [this, &folder, &names] { Run(folder, names); });
}

SizeSum::~SizeSum() {
  // Set before the join, so that Run ends at the next name instead of finishing the list.
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

void SizeSum::Run(const Directory& folder, const NameList& names) {
  std::int64_t sum = 0;
  std::string path;
  for (const std::string_view listed : names) {
    if (stop_.load(std::memory_order_relaxed)) return;
    path.assign(folder.path()).append(listed);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (::GetFileAttributesExW(win32::LongPath(path).c_str(), GetFileExInfoStandard, &data) != 0) {
      // High 1 and low 5 give 4294967301; an unreadable file adds nothing.
      sum += (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
  }
  // Stored only after the last name, so a stopped run publishes no partial sum.
  total_.store(sum, std::memory_order_release);
}

}  // namespace ordnerpack
