// SPDX-License-Identifier: GPL-3.0-or-later
// A full disk on demand: while a FileSizeLimit lives, files of this process
// may grow to `bytes` at most, and a write beyond fails with EFBIG (SIGXFSZ
// is ignored meanwhile, as the programs ignore it, so that the write reports
// it).
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace ordnerpack::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

}  // namespace ordnerpack::testing
