// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/files/output_file.h"

namespace ordnerpack {

// Commits finished files on a second thread, so that putting one file under
// its name overlaps with writing the next; many small files unpack faster.
// Files are committed in the order they were handed over. After the first
// failed commit no later file is committed (an unnamed file just vanishes),
// and the failure is raised to the caller at its next call. What was handed
// over is complete, so the destructor still commits it, as a sequential run
// would have done before it stopped. Each file in flight holds a
// descriptor: under a low open-file limit fewer files are in flight.
class CommitQueue {
 public:
  explicit CommitQueue(std::size_t max_pending = 32);
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;
  ~CommitQueue();

  // Waits while the queue is full; raises an earlier failure.
  void Push(std::unique_ptr<OutputFile> file);
  // Waits until every file is committed; raises the first failure.
  void Finish();
  // Waits until every file is committed or a commit failed; raises nothing.
  void Drain();
  // Raises the first failed commit, if there was one.
  void RaiseFailure();
  // How many files are under their names so far, in the order handed over.
  std::size_t committed();

 private:
  void Work();
  void WaitForRoom(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready);

  const std::size_t max_pending_;
  std::mutex mutex_;
  std::condition_variable work_ready_;  // the worker waits for files
  std::condition_variable room_ready_;  // the caller waits for room or the end
  bool worker_waiting_ = false;
  bool caller_waiting_ = false;
  std::deque<std::unique_ptr<OutputFile>> pending_;
  std::exception_ptr failure_;
  std::size_t committed_ = 0;
  bool busy_ = false;  // the worker holds a file
  bool closing_ = false;
  std::thread worker_;
};

}  // namespace ordnerpack
