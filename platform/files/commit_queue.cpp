// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/commit_queue.h"

namespace ordnerpack {

CommitQueue::CommitQueue(std::size_t max_pending)
    : max_pending_(max_pending), worker_([this] { Work(); }) {}

CommitQueue::~CommitQueue() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void CommitQueue::Push(std::unique_ptr<OutputFile> file) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return failure_ || pending_.size() < max_pending_; });
  if (failure_) std::rethrow_exception(failure_);
  pending_.push_back(std::move(file));
  lock.unlock();
  changed_.notify_all();
}

void CommitQueue::Finish() {
  Drain();
  RaiseFailure();
}

void CommitQueue::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return failure_ || (pending_.empty() && !busy_); });
}

void CommitQueue::RaiseFailure() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (failure_) std::rethrow_exception(failure_);
}

std::size_t CommitQueue::committed() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return committed_;
}

void CommitQueue::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return closing_ || !pending_.empty(); });
    if (pending_.empty()) return;  // closing, nothing left
    std::unique_ptr<OutputFile> file = std::move(pending_.front());
    pending_.pop_front();
    busy_ = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      file->Commit();
    } catch (...) {
      failure = std::current_exception();
    }
    file.reset();
    lock.lock();
    busy_ = false;
    if (!failure) ++committed_;
    if (failure) {
      failure_ = failure;
      pending_.clear();  // later files are never named
    }
    changed_.notify_all();
  }
}

}  // namespace ordnerpack
