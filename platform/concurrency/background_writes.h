// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>

#include "platform/bytes/byte_sink.h"
#include "platform/concurrency/wait_point.h"

namespace ordnerpack {

// Writes one chunk at a time to an output on a thread of its own, so that
// the caller fills its next chunk meanwhile: putting a megabyte into the page
// cache costs about as long as gathering it from small files. The chunks go
// out in the order they are started, each whole or with the output's error,
// which the caller gets at its next call. The thread blocks every signal and
// is joined on destruction, after the chunk in progress. Where the system
// refuses the thread, each chunk is written when it is started.
class BackgroundWrites {
 public:
  explicit BackgroundWrites(ByteSink& out);
  BackgroundWrites(const BackgroundWrites&) = delete;
  BackgroundWrites& operator=(const BackgroundWrites&) = delete;
  ~BackgroundWrites();

  // Waits for the chunk in progress, then starts writing `size` bytes at
  // `data`, which stay untouched until the next Start or Wait returns.
  void Start(const char* data, std::size_t size);
  // Waits until every chunk started is written; raises a failed write.
  void Wait();

 private:
  void Run();

  ByteSink& out_;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::exception_ptr failure_;
  std::atomic<std::size_t> started_{0};
  std::atomic<std::size_t> written_{0};
  std::atomic<bool> closing_{false};
  WaitPoint start_;
  WaitPoint done_;
  std::thread thread_;
};

}  // namespace ordnerpack
