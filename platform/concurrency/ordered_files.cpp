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
    : dir_(dir),
      limits_(limits),
      slots_(std::max<std::size_t>(limits.files, 1)),
      jobs_(slots_.size()) {
  // Without a namer (none wanted, or the system refused it) every file is
  // named as it is handed over, and there are no writers either.
  if (limits_.files > 0) namer_ = threads_.Start(1, [this] { RunNamer(); }) == 1;
}

void OrderedFiles::StartWriters() {
  writers_started_ = true;
  if (!namer_) return;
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
  // Room for file `index` once `more` files beyond it fit in the window as
  // well. The file right behind the namer always goes in, so the byte bound
  // never stalls the run.
  const auto room = [&](std::size_t more) {
    const std::size_t committed = committed_.load(std::memory_order_acquire);
    return failed() || (index + more < committed + slots_.size() &&
                        (index == committed ||
                         booked_.load(std::memory_order_acquire) + size <= limits_.bytes));
  };
  if (!room(0)) {
    // A full window: go on once a quarter of it is free again, not after
    // each file the namer puts under its name (monitor.h rule 5); once the
    // namer has named everything handed over, that holds too.
    const std::size_t more = slots_.size() / 4;
    room_.Await([&] { return room(more); });
  }
  RaiseFailure();
  return SlotFor(index);
}

void OrderedFiles::Handed(bool to_writer) {
  const std::size_t index = handed_over_++;
  Slot& slot = SlotFor(index);
  if (to_writer && writers_ > 0) {
    jobs_[jobs_queued_ % jobs_.size()] = index;
    const std::size_t queued = ++jobs_queued_;
    handed_.Publish([&] {
      booked_.fetch_add(slot.booked, std::memory_order_acq_rel);
      queued_.store(queued, std::memory_order_release);
    });
    return;
  }
  // The caller writes the file itself (a file it wrote itself needs nothing
  // more).
  slot.booked = 0;
  Write(slot, slot.content.data());
  if (namer_) {
    Written(index, slot);
  } else if (!failed()) {
    Name(index);
  }
}

void OrderedFiles::PushContent(const std::string& name, std::string shown, const char* content,
                               std::size_t size, OutputFile::IfTaken if_taken) {
  const bool to_writer = size >= limits_.parallel_from;
  if (to_writer && !writers_started_) StartWriters();
  Slot& slot = Next(to_writer ? size : 0);
  slot.name = name;
  slot.shown = std::move(shown);
  slot.to_write = true;
  slot.size = size;
  slot.if_taken = if_taken;
  if (!to_writer || writers_ == 0) {
    // Written here, from the caller's own bytes.
    slot.booked = 0;
    Write(slot, content);
    Handed(false);
    return;
  }
  char* bytes = slot.content.Reserve(size);
  if (size > 0) std::memcpy(bytes, content, size);
  slot.booked = size;
  Handed(true);
}

void OrderedFiles::Push(std::unique_ptr<OutputFile> file) {
  Slot& slot = Next(0);
  slot.file = std::move(file);
  slot.booked = 0;
  Handed(false);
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

void OrderedFiles::Write(Slot& slot, const char* content) {
  if (!slot.to_write) return;  // written already
  if (!failed()) {
    try {
      slot.file =
          std::make_unique<OutputFile>(dir_, slot.name, std::move(slot.shown), slot.if_taken);
      slot.file->Write(content, slot.size);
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
    const std::size_t job = claimed_.fetch_add(1, std::memory_order_relaxed);
    handed_.AwaitPublished([&] {
      return closing_.load(std::memory_order_acquire) ||
             queued_.load(std::memory_order_acquire) > job;
    });
    if (closing_.load(std::memory_order_acquire)) return;
    const std::size_t index = jobs_[job % jobs_.size()];
    Slot& slot = SlotFor(index);
    const std::size_t booked = slot.booked;
    Write(slot, slot.content.data());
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
