// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/concurrency/ordered_files.h"

#include <algorithm>
#include <cstring>

#include "platform/process/descriptors.h"

namespace ordnerpack {
namespace {

// Descriptors kept free beside the files in flight: the one being written,
// the one being committed, and what the caller opens meanwhile (an old file
// looked at, a large file copied, a window's icons).
constexpr std::size_t kSpareDescriptors = 10;
// One file in flight needs at least this many: the one being named and an
// old file looked at, and the same again for a large file the caller makes.
constexpr std::size_t kOneInFlight = 4;

}  // namespace

// Each file in flight holds a descriptor. Under a low open-file limit
// (ulimit -n) fewer are in flight, down to one, and with fewer descriptors
// still none: each file is then written and named before the next, so that
// the run still works.
OrderedFiles::Limits OrderedFiles::WithinOpenFileLimit(Limits limits) {
  const std::size_t wanted = std::max<std::size_t>(limits.files, 1);
  const std::size_t free = FreeDescriptors(wanted + kSpareDescriptors);
  if (free > kSpareDescriptors + 1) {
    limits.files = std::min(wanted, free - kSpareDescriptors);
  } else if (free >= kOneInFlight) {
    limits.files = 1;
  } else {
    limits.files = 0;
  }
  // A writer more than files in flight would only wait.
  limits.writers = static_cast<unsigned>(std::min<std::size_t>(limits.writers, limits.files));
  return limits;
}

OrderedFiles::OrderedFiles(const Directory& dir, Limits limits)
    : dir_(dir), limits_(limits), slots_(std::max<std::size_t>(limits.files, 1)) {
  // Without a namer (none wanted, or the system refused it) every file is
  // named as it is handed over, and there are no writers either.
  if (limits_.files > 0) namer_ = threads_.Start(1, [this] { RunNamer(); }) == 1;
}

void OrderedFiles::StartWriters() {
  writers_started_ = true;
  if (!namer_) return;
  // The files handed over so far are done with: the writers begin at the
  // next. Before they start: the thread's start orders it before them.
  claimed_.store(handed_over_, std::memory_order_relaxed);
  // Those the system allows do the work; with none the caller writes each
  // file itself.
  writers_ = threads_.Start(limits_.writers, [this] { RunWriter(); });
}

OrderedFiles::~OrderedFiles() {
  handed_.Publish([this] { closing_.store(true, std::memory_order_release); });
  for (Slot& slot : slots_) slot.written.Publish([] {});
  threads_.Join();
}

OrderedFiles::Slot& OrderedFiles::Next(std::size_t size) {
  const std::size_t index = handed_over_;
  // The file right behind the namer always goes in, so the byte bound never
  // stalls the run.
  room_.AwaitPublished([&] {
    const std::size_t committed = committed_.load(std::memory_order_acquire);
    return failed() || (index < committed + slots_.size() &&
                        (index == committed ||
                         booked_.load(std::memory_order_acquire) + size <= limits_.bytes));
  });
  RaiseFailure();
  return SlotFor(index);
}

void OrderedFiles::Handed() {
  const std::size_t index = handed_over_++;
  Slot& slot = SlotFor(index);
  if (writers_ > 0) {
    handed_.Publish([&] {
      booked_.fetch_add(slot.booked, std::memory_order_acq_rel);
      pushed_.store(index + 1, std::memory_order_release);
    });
    return;
  }
  // Without writer threads the caller writes the file itself (a file it
  // wrote itself needs nothing more).
  slot.booked = 0;
  Write(slot);
  pushed_.store(index + 1, std::memory_order_release);
  if (namer_) {
    Written(index, slot);
  } else if (!failed()) {
    Name(index);
  }
}

void OrderedFiles::PushContent(const std::string& name, std::string shown, const char* content,
                               std::size_t size, OutputFile::IfTaken if_taken) {
  if (!writers_started_) StartWriters();
  Slot& slot = Next(size);
  slot.name = name;
  slot.shown = std::move(shown);
  char* bytes = slot.content.Reserve(size);
  if (size > 0) std::memcpy(bytes, content, size);
  slot.to_write = true;
  slot.size = size;
  slot.booked = size;
  slot.if_taken = if_taken;
  Handed();
}

void OrderedFiles::Push(std::unique_ptr<OutputFile> file) {
  Slot& slot = Next(0);
  slot.file = std::move(file);
  slot.booked = 0;
  Handed();
}

void OrderedFiles::Drain() {
  room_.AwaitPublished(
      [this] { return failed() || committed_.load(std::memory_order_acquire) == handed_over_; });
}

void OrderedFiles::Finish() {
  Drain();
  RaiseFailure();
}

std::size_t OrderedFiles::committed() { return committed_.load(std::memory_order_acquire); }

void OrderedFiles::TakeOutcomes(std::deque<bool>& named) {
  room_.Change([&] {
    named.insert(named.end(), outcomes_.begin(), outcomes_.end());
    outcomes_.clear();
  });
}

void OrderedFiles::RaiseFailure() {
  if (failed()) std::rethrow_exception(failure_);
}

void OrderedFiles::Fail(std::exception_ptr failure) {
  failure_ = std::move(failure);
  room_.Publish([this] { failed_.store(true, std::memory_order_release); });
}

void OrderedFiles::Write(Slot& slot) {
  if (!slot.to_write) return;  // written by the caller
  if (!failed()) {
    try {
      slot.file =
          std::make_unique<OutputFile>(dir_, slot.name, std::move(slot.shown), slot.if_taken);
      slot.file->Write(slot.content.data(), slot.size);
    } catch (...) {
      slot.file.reset();
      slot.failure = std::current_exception();
    }
  }
  slot.to_write = false;
  slot.content.Release();
}

void OrderedFiles::Written(std::size_t index, Slot& slot) {
  slot.written.Publish([&] { slot.ready.store(index + 1, std::memory_order_release); });
}

void OrderedFiles::RunWriter() {
  for (;;) {
    const std::size_t index = claimed_.fetch_add(1, std::memory_order_relaxed);
    handed_.AwaitPublished([&] {
      return closing_.load(std::memory_order_acquire) ||
             pushed_.load(std::memory_order_acquire) > index;
    });
    if (closing_.load(std::memory_order_acquire)) return;
    Slot& slot = SlotFor(index);
    const std::size_t booked = slot.booked;
    Write(slot);
    Written(index, slot);
    if (booked > 0) room_.Publish([&] { booked_.fetch_sub(booked, std::memory_order_acq_rel); });
  }
}

bool OrderedFiles::Name(std::size_t index) {
  Slot& slot = SlotFor(index);
  if (slot.failure) {
    Fail(slot.failure);
    return false;
  }
  try {
    slot.file->Commit();
  } catch (...) {
    Fail(std::current_exception());
    return false;
  }
  const bool named = !slot.file->left_taken_name();
  slot.file.reset();
  room_.Change([&] {
    outcomes_.push_back(named);
    committed_.store(index + 1, std::memory_order_release);
  });
  return true;
}

void OrderedFiles::RunNamer() {
  for (std::size_t index = 0;; ++index) {
    Slot& slot = SlotFor(index);
    slot.written.AwaitPublished([&] {
      return closing_.load(std::memory_order_acquire) ||
             slot.ready.load(std::memory_order_acquire) == index + 1;
    });
    if (closing_.load(std::memory_order_acquire) || !Name(index)) return;
  }
}

}  // namespace ordnerpack
