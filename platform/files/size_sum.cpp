// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/size_sum.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>

namespace ordnerpack {

// Adds up file sizes on a thread that the constructor starts and the destructor stops and joins.
// The thread holds references to `folder` and `names`, so both must outlive this object. total_ is
// written once, after the last name; a stopped run leaves it untouched.
SizeSum::SizeSum(const Directory& folder, const NameList& names) {
  // The thread inherits the mask: signals stay with the caller's thread.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    thread_ = std::thread([this, &folder, &names] { Run(folder, names); });
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

SizeSum::~SizeSum() {
  stop_.store(true, std::memory_order_relaxed);
  thread_.join();
}

void SizeSum::Run(const Directory& folder, const NameList& names) {
  std::int64_t sum = 0;
  std::string name;
  for (const std::string_view listed : names) {
    if (stop_.load(std::memory_order_relaxed)) return;
    name.assign(listed);
    struct stat st {};
    // Flag 0 follows links, so the target's size counts; a failed lookup adds nothing.
    if (::fstatat(folder.fd(), name.c_str(), &st, 0) == 0) sum += st.st_size;
  }
  total_.store(sum, std::memory_order_release);
}

}  // namespace ordnerpack
