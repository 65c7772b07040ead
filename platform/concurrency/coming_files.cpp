// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/concurrency/coming_files.h"

#include <algorithm>
#include <string>

#include "platform/concurrency/cores.h"

namespace ordnerpack {
namespace {

// The packer is judged over spans of this length at least.
constexpr auto kJudgingSpan = std::chrono::milliseconds(2);
constexpr int kSlowSpansToStart = 2;
// With hints only: while file after file is found in the cache, only every
// kThinnedStride-th is looked at.
constexpr std::size_t kCachedRunToThin = 32;
constexpr std::size_t kThinnedStride = 16;

}  // namespace

ComingFiles::ComingFiles(const Directory& folder, std::size_t count, NameAt name_at, Limits limits,
                         std::unique_ptr<FolderWatch> watch)
    : folder_(folder),
      count_(count),
      name_at_(std::move(name_at)),
      limits_(limits),
      slots_(limits.files + 1),
      judged_since_(Clock::now()) {
  // One file alone gains nothing from being looked at on another thread.
  if (count_ < 2 || limits_.files == 0 || limits_.readers == 0) {
    started_ = true;
    return;
  }
  // Without a watch no content is read ahead: the packer reads each file at
  // its turn, and the first one at once.
  if (limits_.contents && watch != nullptr) {
    watch_ = std::move(watch);
    watch_->LookFromThisThread();
  } else if (limits_.contents) {
    watch_ = FolderWatch::Start(folder_);
  }
  if (watch_ == nullptr) first_ = 1;
  if (watch_ != nullptr || limits_.slow_file.count() == 0) StartReaders(first_);
}

ComingFiles::~ComingFiles() {
  room_.Publish([this] { stop_.store(true, std::memory_order_release); });
  readers_.Join();
}

void ComingFiles::StartReaders(std::size_t from) {
  started_ = true;
  if (from >= count_) return;
  readers_from_ = from;
  // Before the readers start: the thread's start orders it before them.
  next_.store(from, std::memory_order_relaxed);
  const auto readers = std::min<std::size_t>({limits_.readers, limits_.files, count_ - from});
  // Those the system allows do the work; with none the packer reads every
  // file itself.
  readers_.Start(readers, [this] { Run(); });
}

void ComingFiles::StartIfSlow(std::size_t index) {
  const auto now = Clock::now();
  const auto span = now - judged_since_;
  if (span < kJudgingSpan) return;
  // One slow span may be a hiccup (another process, a page-cache flush);
  // two in a row are a packer that waits for the disk.
  slow_spans_ = span > (index - judged_from_) * limits_.slow_file ? slow_spans_ + 1 : 0;
  if (slow_spans_ == kSlowSpansToStart) {
    StartReaders(index + 1);
    return;
  }
  judged_since_ = now;
  judged_from_ = index;
}

void ComingFiles::Run() {
  // Each reader opens and closes a descriptor per file: in a table of its
  // own, those do not queue for the lock of the one table all threads share.
  KeepOwnDescriptorTable();
  for (;;) {
    // While file after file is found in the cache, only the first of a run
    // of kThinnedStride is looked at (with hints only).
    const std::size_t stride =
        watch_ == nullptr && cached_run_.load(std::memory_order_relaxed) >= kCachedRunToThin
            ? kThinnedStride
            : 1;
    const std::size_t index = next_.fetch_add(stride, std::memory_order_relaxed);
    if (index >= count_) return;
    const std::size_t last = std::min(index + stride, count_) - 1;
    const auto within = [&] { return stop_.load(std::memory_order_acquire) || last < WindowEnd(); };
    if (!within()) {
      // Go on when a quarter of the window is free again, not after each
      // file.
      const std::size_t batch = std::max<std::size_t>(1, limits_.files / 4);
      room_.AwaitPublished(
          [&] { return stop_.load(std::memory_order_acquire) || last + batch <= WindowEnd(); });
    }
    if (stop_.load(std::memory_order_acquire)) return;
    for (std::size_t passed = index + 1; passed <= last; ++passed) Done(passed);
    Slot& slot = SlotOf(index);
    slot.size.reset();
    slot.held = 0;
    slot.hinted = 0;
    // A file the packer has passed over is not looked at any more.
    if (index >= passing_to_.load(std::memory_order_acquire)) LookAt(index, slot);
    Done(index);
  }
}

void ComingFiles::LookAt(std::size_t index, Slot& slot) {
  // With contents, opened at once; with hints only, looked at by name
  // first, so that a reader that waits for room holds no descriptor.
  std::string name(name_at_(index));
  ComingFile file = watch_ != nullptr ? ComingFile::Open(folder_, std::move(name))
                                      : ComingFile::Look(folder_, std::move(name));
  if (!file.regular()) return;
  if (watch_ != nullptr && file.ChangesOnlyThroughItsName(watch_->device()) &&
      file.size() <= limits_.largest) {
    const auto bytes = static_cast<std::size_t>(file.size()) + 1;
    if (!Book(index, held_, bytes, limits_.held_bytes)) return;
    slot.held = bytes;
    if (file.ReadWhole(slot.bytes.Reserve(bytes))) slot.size = bytes - 1;
    return;
  }
  // A file larger than the whole window is warmed at its start only; the
  // kernel's own read-ahead follows the packer through the rest.
  const std::int64_t bytes = std::min(file.size(), limits_.hinted_bytes);
  if (!Book(index, hinted_, bytes, limits_.hinted_bytes)) return;
  slot.hinted = bytes;
  const bool cached = file.Hint(bytes);
  const std::size_t run = cached ? cached_run_.load(std::memory_order_relaxed) + 1 : 0;
  cached_run_.store(run, std::memory_order_relaxed);
}

template <typename Count>
bool ComingFiles::Book(std::size_t index, std::atomic<Count>& total, Count bytes, Count limit) {
  const auto fits = [&] { return total.load(std::memory_order_acquire) + bytes <= limit; };
  const auto waited_for = [&] { return index <= taken_.load(std::memory_order_acquire); };
  if (short_.load(std::memory_order_acquire) == 0) {
    for (Count now = total.load(std::memory_order_relaxed); now + bytes <= limit;) {
      if (total.compare_exchange_weak(now, now + bytes, std::memory_order_acq_rel)) return true;
    }
  }
  room_.Change([&] {
    short_of_room_.insert(index);
    short_.store(short_of_room_.size(), std::memory_order_release);
  });
  return room_.AwaitThen(
      [&] {
        return stop_.load(std::memory_order_acquire) || waited_for() ||
               (*short_of_room_.begin() == index && fits());
      },
      [&] {
        short_of_room_.erase(index);
        short_.store(short_of_room_.size(), std::memory_order_release);
        if (stop_.load(std::memory_order_acquire)) return false;
        total.fetch_add(bytes, std::memory_order_acq_rel);
        return true;
      });
}

std::optional<std::string_view> ComingFiles::Take(std::size_t index) {
  const bool reading = !readers_.empty();
  // Readers pass over the files the packer jumps over.
  if (reading && index > current_ + 1) {
    room_.Publish([&] { passing_to_.store(index, std::memory_order_release); });
  }
  // The files before are done with, one after the other, once their readers
  // are done with them too: their buffers and their bookings go back.
  for (; current_ < index; ++current_) {
    const std::size_t passed = current_;
    Slot& slot = SlotOf(passed);
    std::size_t held = 0;
    std::int64_t hinted = 0;
    if (reading && passed >= readers_from_) {
      if (!handed_out_) {
        slot.looked_at.AwaitPublished(
            [&] { return slot.done.load(std::memory_order_acquire) == passed + 1; });
      }
      slot.bytes.Release();
      held = slot.held;
      hinted = slot.hinted;
    }
    handed_out_ = false;
    room_.Publish([&] {
      if (held > 0) held_.fetch_sub(held, std::memory_order_acq_rel);
      if (hinted > 0) hinted_.fetch_sub(hinted, std::memory_order_acq_rel);
      taken_.store(passed + 1, std::memory_order_release);
    });
  }
  if (!started_) StartIfSlow(index);
  if (watch_ == nullptr || readers_.empty()) return std::nullopt;
  Slot& slot = SlotOf(index);
  slot.looked_at.AwaitPublished(
      [&] { return slot.done.load(std::memory_order_acquire) == index + 1; });
  handed_out_ = true;
  if (!slot.size) return std::nullopt;
  // The file as it is now, at its turn: the bytes read ahead stand for it
  // only when the watch has reported no change of its name.
  const std::string name(name_at_(index));
  if (!watch_->Unchanged(name)) return std::nullopt;
  return std::string_view(slot.bytes.data(), *slot.size);
}

}  // namespace ordnerpack
