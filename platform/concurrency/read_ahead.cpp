// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/concurrency/read_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>

#include <algorithm>

#include "platform/concurrency/thread_start.h"

namespace ordnerpack {
namespace {

// The packer is judged over spans of this length at least.
constexpr auto kJudgingSpan = std::chrono::milliseconds(2);
constexpr int kSlowSpansToStart = 2;
constexpr std::size_t kCachedRunToThin = 32;
constexpr std::size_t kThinnedStride = 16;
// Files up to this size whose first byte is cached are taken as cached whole.
constexpr std::int64_t kProbedSize = 64LL * 1024;

}  // namespace

ReadAhead::ReadAhead(const std::string& folder, std::size_t count, NameAt name_at, Limits limits)
    : limits_(limits),
      count_(count),
      name_at_(std::move(name_at)),
      // Without readers no descriptor is held for them.
      folder_(limits.readers > 0 && count > 1
                  ? ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                  : -1),
      judged_since_(Clock::now()),
      booked_(limits_.files + 1, 0) {
  if (!folder_.valid() || count_ < 2 || limits_.files == 0 || limits_.readers == 0) {
    started_ = true;  // nothing to warm
    return;
  }
  if (limits_.slow_file.count() == 0) Start();
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& reader : readers_) reader.join();
}

void ReadAhead::Start() {
  started_ = true;
  const auto readers = std::min<std::size_t>({limits_.readers, limits_.files, count_ - 1});
  // Those the system allows do the work.
  TryStartThreads(readers_, readers, [this] { Run(); });
}

void ReadAhead::StartIfSlow(std::size_t index) {
  const auto now = Clock::now();
  const auto span = now - judged_since_;
  if (span < kJudgingSpan) return;
  // One slow span may be a hiccup (another process, a page-cache flush);
  // two in a row are a packer that waits for the disk.
  slow_spans_ = span > (index - judged_from_) * limits_.slow_file ? slow_spans_ + 1 : 0;
  if (slow_spans_ == kSlowSpansToStart) {
    Start();
    return;
  }
  judged_since_ = now;
  judged_from_ = index;
}

void ReadAhead::Reached(std::size_t index) {
  reached_.store(index);
  if (!started_) StartIfSlow(index);
  if (index < wake_at_.load()) return;
  {
    // Taking the lock lets a reader that has just booked its wake-up reach
    // its wait first. Every waiting reader wakes and books anew if it must.
    std::lock_guard<std::mutex> lock(mutex_);
    wake_at_.store(kNobodyWaits);
  }
  wake_.notify_all();
}

void ReadAhead::WaitForPacker(std::unique_lock<std::mutex>& lock, std::size_t index) {
  wake_at_.store(std::min(wake_at_.load(), index));
  // The packer stores reached_ before it reads wake_at_, this reader the
  // other way round: one of the two sees the other's store.
  if (reached_.load() >= index) return;
  wake_.wait(lock);
}

void ReadAhead::Retire() {
  const std::size_t reached = reached_.load();
  for (; retired_ < std::min(reached, next_); ++retired_) {
    booked_total_ -= booked_[retired_ % booked_.size()];
    booked_[retired_ % booked_.size()] = 0;
  }
  retired_ = std::max(retired_, reached);
  next_ = std::max(next_, reached + 1);
  bool dropped = false;
  while (!unbooked_.empty() && unbooked_.front() < retired_) {
    unbooked_.pop_front();
    dropped = true;
  }
  if (dropped) NextInTurn();
}

void ReadAhead::NextInTurn() {
  if (waiting_for_turn_ > 0) wake_.notify_all();
}

bool ReadAhead::Claim(std::size_t& index) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stop_) return false;
    Retire();
    if (next_ >= count_) return false;
    if (next_ <= retired_ + limits_.files) break;
    // Go on when a quarter of the window is free again, not after each file.
    WaitForPacker(lock, next_ - limits_.files + std::max<std::size_t>(1, limits_.files / 4));
  }
  index = next_++;
  unbooked_.push_back(index);
  // While file after file is found in the cache, look only at every 16th.
  if (cached_run_ >= kCachedRunToThin) next_ += kThinnedStride - 1;
  return true;
}

bool ReadAhead::Book(std::size_t index, std::int64_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stop_) return false;
    Retire();
    if (index < retired_) return false;
    if (unbooked_.front() != index) {
      // The files nearer to the packer book first.
      ++waiting_for_turn_;
      wake_.wait(lock);
      --waiting_for_turn_;
      continue;
    }
    if (booked_total_ + size <= limits_.bytes) break;
    WaitForPacker(lock, retired_ + 1);
  }
  unbooked_.pop_front();
  NextInTurn();
  booked_total_ += size;
  booked_[index % booked_.size()] = size;
  return true;
}

void ReadAhead::Forget(std::size_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = std::find(unbooked_.begin(), unbooked_.end(), index);
  if (it == unbooked_.end()) return;
  const bool first = it == unbooked_.begin();
  unbooked_.erase(it);
  if (first) NextInTurn();
}

void ReadAhead::Run() {
  std::size_t index = 0;
  while (Claim(index)) {
    const std::string name(name_at_(index));
    struct stat st {};
    if (::fstatat(folder_.get(), name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) {
      Forget(index);
      continue;
    }
    // A file larger than the whole window is warmed at its start only; the
    // kernel's own read-ahead follows the packer through the rest.
    const std::int64_t size = std::min<std::int64_t>(st.st_size, limits_.bytes);
    if (!Book(index, size)) continue;
    const bool cached = Warm(name, size);
    std::lock_guard<std::mutex> lock(mutex_);
    cached_run_ = cached ? cached_run_ + 1 : 0;
  }
}

bool ReadAhead::Warm(const std::string& name, std::int64_t size) const {
  // O_NONBLOCK and O_NOCTTY: a file swapped for a FIFO or a terminal since
  // the fstatat neither hangs this thread nor becomes its terminal.
  const FileHandle file(
      ::openat(folder_.get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file.valid() || size == 0) return true;
  char byte;
  iovec first{&byte, 1};
  if (::preadv2(file.get(), &first, 1, 0, RWF_NOWAIT) == 1 && size <= kProbedSize) return true;
  ::posix_fadvise(file.get(), 0, size, POSIX_FADV_WILLNEED);
  return false;
}

}  // namespace ordnerpack
