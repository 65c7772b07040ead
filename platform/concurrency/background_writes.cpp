// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/concurrency/background_writes.h"

namespace ordnerpack {

BackgroundWrites::BackgroundWrites(ByteSink& out) : out_(out) {
  // Without the thread (the system refused it) each chunk is written at once.
  threaded_ = writer_.Start(1, [this] { Run(); }) == 1;
}

BackgroundWrites::~BackgroundWrites() {
  monitor_.Change([this] { closing_ = true; });
  writer_.Join();
}

void BackgroundWrites::Start(const char* data, std::size_t size) {
  Wait();
  if (!threaded_) {
    out_.Write(data, size);
    return;
  }
  data_ = data;
  size_ = size;
  monitor_.Change([this] { ++started_; });
}

void BackgroundWrites::Wait() {
  const std::exception_ptr failure =
      monitor_.AwaitRead([this] { return written_ == started_; }, [this] { return failure_; });
  if (failure) std::rethrow_exception(failure);
}

void BackgroundWrites::Run() {
  for (std::size_t next = 1;; ++next) {
    // Whether there is a chunk to write (none when closing), and whether an
    // earlier one failed.
    bool write = false;
    bool failed = false;
    monitor_.AwaitThen([&] { return closing_ || started_ >= next; },
                       [&] {
                         write = started_ >= next;
                         failed = failure_ != nullptr;
                       });
    if (!write) return;
    std::exception_ptr failure;
    // After a failure the output is broken: later chunks are not written.
    if (!failed) {
      try {
        out_.Write(data_, size_);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    monitor_.Change([&] {
      if (failure) failure_ = failure;
      written_ = next;
    });
  }
}

}  // namespace ordnerpack
