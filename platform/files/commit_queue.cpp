// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/commit_queue.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>

namespace ordnerpack {
namespace {

// Descriptors kept free beside the files in flight: the one being written,
// the one being committed, and what the caller opens meanwhile (an old file
// looked at, a window's icons).
constexpr std::size_t kSpareDescriptors = 10;

std::size_t OpenDescriptorsBelow(rlim_t limit) {
  std::size_t open = 0;
  for (rlim_t fd = 0; fd < limit; ++fd) {
    if (::fcntl(static_cast<int>(fd), F_GETFD) != -1 || errno != EBADF) ++open;
  }
  return open;
}

// Each file in flight holds a descriptor. Under a low open-file limit
// (ulimit -n) fewer are in flight, down to one, so that the run still works.
std::size_t WithinOpenFileLimit(std::size_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  // Far above what is wanted: not worth counting.
  if (limit.rlim_cur >= 8 * (wanted + kSpareDescriptors)) return wanted;
  const std::size_t open = OpenDescriptorsBelow(limit.rlim_cur);
  const std::size_t free = limit.rlim_cur > open ? limit.rlim_cur - open : 0;
  if (free <= kSpareDescriptors + 1) return 1;
  return std::min(wanted, free - kSpareDescriptors);
}

}  // namespace

CommitQueue::CommitQueue(std::size_t max_pending)
    : max_pending_(WithinOpenFileLimit(max_pending)), worker_([this] { Work(); }) {}

CommitQueue::~CommitQueue() {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    wake = worker_waiting_;
  }
  if (wake) work_ready_.notify_one();
  worker_.join();
}

// Each side wakes the other only when it waits: a file handed over while the
// worker is busy costs no system call.
void CommitQueue::WaitForRoom(std::unique_lock<std::mutex>& lock,
                              const std::function<bool()>& ready) {
  while (!ready()) {
    caller_waiting_ = true;
    room_ready_.wait(lock);
    caller_waiting_ = false;
  }
}

void CommitQueue::Push(std::unique_ptr<OutputFile> file) {
  std::unique_lock<std::mutex> lock(mutex_);
  WaitForRoom(lock, [this] { return failure_ || pending_.size() < max_pending_; });
  if (failure_) std::rethrow_exception(failure_);
  pending_.push_back(std::move(file));
  const bool wake = worker_waiting_;
  lock.unlock();
  if (wake) work_ready_.notify_one();
}

void CommitQueue::Finish() {
  Drain();
  RaiseFailure();
}

void CommitQueue::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  WaitForRoom(lock, [this] { return failure_ || (pending_.empty() && !busy_); });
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
    while (!closing_ && pending_.empty()) {
      worker_waiting_ = true;
      work_ready_.wait(lock);
      worker_waiting_ = false;
    }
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
    if (failure) {
      failure_ = failure;
      pending_.clear();  // later files are never named
    } else {
      ++committed_;
    }
    if (caller_waiting_) room_ready_.notify_one();
  }
}

}  // namespace ordnerpack
