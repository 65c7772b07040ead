// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/concurrency/ordered_files.h"

#include <algorithm>
#include <cstring>

#include "platform/files/descriptors.h"
#include "platform/concurrency/thread_start.h"

namespace ordnerpack {
namespace {

// Descriptors kept free beside the files in flight: the one being written,
// the one being committed, and what the caller opens meanwhile (an old file
// looked at, a large file copied, a window's icons).
constexpr std::size_t kSpareDescriptors = 10;
// One file in flight needs at least this many: the one being named and an
// old file looked at, and the same again for a large file the caller makes.
constexpr std::size_t kOneInFlight = 4;

// A slot keeps a content buffer of up to this size for its next file.
constexpr std::size_t kKeptBuffer = std::size_t{16} * 1024;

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
  if (limits_.files > 0) namer_ = TryStartThreads(threads_, 1, [this] { RunNamer(); }) == 1;
}

void OrderedFiles::StartWriters() {
  writers_started_ = true;
  if (!namer_) return;
  // The files handed over so far are done with: the writers begin at the next.
  claimed_.store(pushed_.load());
  // Those the system allows do the work; with none the caller writes each
  // file itself.
  writers_ = TryStartThreads(threads_, limits_.writers, [this] { RunWriter(); });
}

OrderedFiles::~OrderedFiles() {
  closing_.store(true);
  handed_.Changed();
  written_.Changed();
  room_.Changed();
  for (auto& thread : threads_) thread.join();
}

OrderedFiles::Slot& OrderedFiles::Next(std::size_t size) {
  const std::size_t index = pushed_.load();
  // The file right behind the namer always goes in, so the byte bound never
  // stalls the run.
  room_.Wait([&] {
    const std::size_t committed = committed_.load();
    return failed_.load() || (index < committed + slots_.size() &&
                              (index == committed || booked_.load() + size <= limits_.bytes));
  });
  RaiseFailure();
  return SlotFor(index);
}

void OrderedFiles::Handed() {
  const std::size_t index = pushed_.load();
  // Without writer threads the caller writes the file itself (a file it
  // wrote itself needs nothing more).
  const bool inline_write = writers_ == 0;
  if (inline_write) {
    Write(SlotFor(index));
    SlotFor(index).ready.store(index + 1);
  }
  pushed_.store(index + 1);
  if (!namer_) {
    if (!failed_.load()) Name(index);
    return;
  }
  handed_.Changed();
  if (inline_write) written_.Changed();
}

void OrderedFiles::PushContent(const std::string& name, std::string shown, const char* content,
                               std::size_t size, OutputFile::IfTaken if_taken) {
  if (!writers_started_) StartWriters();
  Slot& slot = Next(size);
  slot.name = name;
  slot.shown = std::move(shown);
  if (slot.capacity < size || slot.content == nullptr) {
    slot.capacity = std::max<std::size_t>(size, 1);
    slot.content.reset(new char[slot.capacity]);
  }
  if (size > 0) std::memcpy(slot.content.get(), content, size);
  slot.to_write = true;
  slot.size = size;
  slot.if_taken = if_taken;
  booked_.fetch_add(size);
  Handed();
}

void OrderedFiles::Push(std::unique_ptr<OutputFile> file) {
  Slot& slot = Next(0);
  slot.file = std::move(file);
  Handed();
}

void OrderedFiles::Drain() {
  room_.Wait([&] { return failed_.load() || committed_.load() == pushed_.load(); });
}

void OrderedFiles::Finish() {
  Drain();
  RaiseFailure();
}

void OrderedFiles::TakeOutcomes(std::deque<bool>& named) {
  const std::lock_guard<std::mutex> lock(outcomes_mutex_);
  named.insert(named.end(), outcomes_.begin(), outcomes_.end());
  outcomes_.clear();
}

void OrderedFiles::RaiseFailure() {
  if (!failed_.load()) return;
  const std::lock_guard<std::mutex> lock(failure_mutex_);
  std::rethrow_exception(failure_);
}

void OrderedFiles::Fail(std::exception_ptr failure) {
  {
    const std::lock_guard<std::mutex> lock(failure_mutex_);
    failure_ = std::move(failure);
  }
  failed_.store(true);
  room_.Changed();
}

void OrderedFiles::Write(Slot& slot) {
  if (!slot.to_write) return;  // written by the caller
  // After a failure nothing later is named, so nothing later is made.
  if (!failed_.load()) {
    try {
      slot.file =
          std::make_unique<OutputFile>(dir_, slot.name, std::move(slot.shown), slot.if_taken);
      slot.file->Write(slot.content.get(), slot.size);
    } catch (...) {
      slot.file.reset();
      slot.failure = std::current_exception();
    }
  }
  slot.to_write = false;
  if (slot.capacity > kKeptBuffer) {
    slot.content.reset();
    slot.capacity = 0;
  }
  booked_.fetch_sub(slot.size);
  room_.Changed();
}

void OrderedFiles::RunWriter() {
  for (;;) {
    const std::size_t index = claimed_.fetch_add(1);
    handed_.Wait([&] { return closing_.load() || pushed_.load() > index; });
    if (closing_.load()) return;
    Slot& slot = SlotFor(index);
    Write(slot);
    slot.ready.store(index + 1);
    written_.Changed();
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
  {
    const std::lock_guard<std::mutex> lock(outcomes_mutex_);
    outcomes_.push_back(!slot.file->left_taken_name());
  }
  slot.file.reset();
  committed_.store(index + 1);
  room_.Changed();
  return true;
}

void OrderedFiles::RunNamer() {
  for (std::size_t index = 0;; ++index) {
    Slot& slot = SlotFor(index);
    written_.Wait([&] { return closing_.load() || slot.ready.load() == index + 1; });
    if (closing_.load() || !Name(index)) return;
  }
}

}  // namespace ordnerpack
