// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <exception>

#include "platform/bytes/byte_sink.h"
#include "platform/concurrency/monitor.h"
#include "platform/concurrency/workers.h"

namespace ordnerpack {

// Writes one chunk at a time to an output on a thread of its own, so that
// the caller fills its next chunk meanwhile: putting a megabyte into the page
// cache costs about as long as gathering it from small files. The chunks go
// out in the order they are started, each whole or with the output's error,
// which the caller gets at its next call; after a failure no later chunk is
// written. The thread is joined on destruction, after the chunk in progress.
// Where the system refuses the thread, each chunk is written when it is
// started.
class BackgroundWrites {
 public:
  explicit BackgroundWrites(ByteSink& out);
  BackgroundWrites(const BackgroundWrites&) = delete;
  BackgroundWrites& operator=(const BackgroundWrites&) = delete;
  ~BackgroundWrites();

  // Waits for the chunk in progress, then starts writing `size` bytes at
  // `data`, which stay untouched until the next Start or Wait returns.
  // Raises the failure of an earlier chunk.
  void Start(const char* data, std::size_t size);
  // Waits until every chunk started is written; raises a failed write.
  void Wait();
  // Whether the chunks are written on a thread of their own.
  bool threaded() const { return threaded_; }

 private:
  void Run();

  ByteSink& out_;
  // The chunk: the caller's until it bumps started_, then the thread's until
  // it bumps written_ (monitor.h rule 2).
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  Monitor monitor_;
  std::size_t started_ = 0;     // chunks started; the caller writes it; guarded by monitor_
  std::size_t written_ = 0;     // chunks done with; the thread writes it; guarded by monitor_
  std::exception_ptr failure_;  // the first failed write; the thread writes it; guarded by monitor_
  bool closing_ = false;        // the destructor sets it; guarded by monitor_
  bool threaded_ = false;       // fixed once the constructor returns
  Workers writer_;
};

}  // namespace ordnerpack
