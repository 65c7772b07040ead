// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/concurrency/background_writes.h"

#include "platform/concurrency/thread_start.h"

namespace ordnerpack {

BackgroundWrites::BackgroundWrites(ByteSink& out) : out_(out) {
  // Without the thread (the system refused it) each chunk is written at once.
  TryStartThread(thread_, [this] { Run(); });
}

BackgroundWrites::~BackgroundWrites() {
  closing_.store(true);
  start_.Changed();
  if (thread_.joinable()) thread_.join();
}

void BackgroundWrites::Start(const char* data, std::size_t size) {
  Wait();
  if (!thread_.joinable()) {
    out_.Write(data, size);
    return;
  }
  data_ = data;
  size_ = size;
  started_.fetch_add(1);
  start_.Changed();
}

void BackgroundWrites::Wait() {
  const std::size_t started = started_.load();
  done_.Wait([&] { return written_.load() == started; });
  if (failure_) std::rethrow_exception(failure_);
}

void BackgroundWrites::Run() {
  for (std::size_t next = 1;; ++next) {
    start_.Wait([&] { return closing_.load() || started_.load() >= next; });
    if (started_.load() < next) return;  // closing, nothing left
    // After a failure the output is broken: later chunks are not written.
    if (!failure_) {
      try {
        out_.Write(data_, size_);
      } catch (...) {
        failure_ = std::current_exception();
      }
    }
    written_.store(next);
    done_.Changed();
  }
}

}  // namespace ordnerpack
