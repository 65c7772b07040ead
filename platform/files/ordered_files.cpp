// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/ordered_files.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/files/signals_blocked.h"

namespace ordnerpack {
namespace {

// A slot keeps a content buffer of up to this size for its next file.
constexpr std::size_t kKeptBuffer = std::size_t{16} * 1024;

}  // namespace

OrderedFiles::OrderedFiles(const Directory& dir, Limits limits)
    : dir_(dir), limits_(limits), slots_(std::max<std::size_t>(limits.files, 1)) {
  WithSignalsBlocked([&] { threads_.emplace_back([this] { RunNamer(); }); });
}

void OrderedFiles::StartWriters() {
  writers_started_ = true;
  // The files handed over so far are done with: the writers begin at the next.
  claimed_.store(pushed_.load());
  try {
    WithSignalsBlocked([&] {
      for (unsigned w = 0; w < limits_.writers; ++w) {
        threads_.emplace_back([this] { RunWriter(); });
        ++writers_;
      }
    });
  } catch (const std::system_error&) {
    // The system refused a thread: those already running do the work, and
    // with none the caller writes each file itself.
  }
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
  handed_.Changed();
  if (inline_write) written_.Changed();
}

void OrderedFiles::PushContent(const std::string& name, std::string shown, const char* content,
                               std::size_t size, bool never_replace) {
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
  slot.never_replace = never_replace;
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
      slot.file = std::make_unique<OutputFile>(dir_, slot.name, std::move(slot.shown));
      if (slot.never_replace) slot.file->NeverReplace();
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

void OrderedFiles::RunNamer() {
  for (std::size_t index = 0;; ++index) {
    Slot& slot = SlotFor(index);
    written_.Wait([&] { return closing_.load() || slot.ready.load() == index + 1; });
    if (closing_.load()) return;
    if (slot.failure) {
      Fail(slot.failure);
      return;
    }
    try {
      slot.file->Commit();
    } catch (...) {
      Fail(std::current_exception());
      return;
    }
    slot.file.reset();
    committed_.store(index + 1);
    room_.Changed();
  }
}

}  // namespace ordnerpack
