// SPDX-License-Identifier: GPL-3.0-or-later
// New files written on several threads and put under their names strictly in
// the order they were handed over, each only once it is complete. Creating
// and writing a small file costs more than reading it from an archive, and
// the unnamed files (O_TMPFILE) of one folder can be made and filled on
// several threads at once, while naming them keeps one order.
//
// The caller hands over each file in turn: the content of a small one, or a
// file it wrote itself. Content of `parallel_from` bytes or more goes to a
// writer thread, which puts it into a new unnamed file; smaller content the
// caller writes itself. For files of a few KiB the namer is the slowest
// step, and writers running ahead of it would only cost a hand-over and a
// wake-up per file, and contend for the folder, without shortening the run;
// the writer threads start at the first file that goes to one. One namer
// thread commits the files in the order handed over. The first failure, of a
// writer or of a commit, ends the naming there: no later file is ever put
// under its name (an unnamed file just vanishes), and the failure is raised
// to the caller at its next call. So a failure at file k leaves files
// 1 … k−1 under their names and nothing of k and beyond, as a run that did
// one file after the other would.
//
// Bounded: at most `files` files (each an open descriptor) and `bytes`
// bytes of content are between the caller and the namer. With `files` 0, or
// where the system refuses the namer thread, there are no threads: the
// caller writes and names each file as it hands it over. Every thread is
// joined before the destructor returns; the destructor names nothing more.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/concurrency/monitor.h"
#include "platform/concurrency/slot_buffer.h"
#include "platform/concurrency/workers.h"
#include "platform/files/directory.h"
#include "platform/files/output_file.h"

namespace ordnerpack {

class OrderedFiles {
 public:
  struct Limits {
    unsigned writers = 4;    // writer threads; 0 writes each file on the caller's thread
    std::size_t files = 64;  // files in flight, at most; 0 names each on the caller's thread
    std::size_t bytes = std::size_t{4} << 20;  // bytes of content waiting for a writer, at most
    // Content of at least this many bytes goes to a writer; smaller content
    // is written by the caller.
    std::size_t parallel_from = std::size_t{32} << 10;
  };
  // At most `files` descriptors, fewer where the limit of open files is low,
  // and none where it is lower still.
  static Limits WithinOpenFileLimit(Limits limits);

  // Files are made in `dir`, which must outlive this object.
  OrderedFiles(const Directory& dir, Limits limits);
  OrderedFiles(const OrderedFiles&) = delete;
  OrderedFiles& operator=(const OrderedFiles&) = delete;
  ~OrderedFiles();

  // Hands over a new file `name` with `content`; `shown` names it in
  // messages; `if_taken` says what its Commit does where the name is taken.
  // Waits while the window is full; raises an earlier failure.
  void PushContent(const std::string& name, std::string shown, const char* content,
                   std::size_t size, OutputFile::IfTaken if_taken = OutputFile::IfTaken::kReplace);
  // Hands over a file the caller has written completely.
  void Push(std::unique_ptr<OutputFile> file);
  // Waits until every file is under its name; raises the first failure.
  void Finish();
  // Waits until every file is under its name or one failed; raises nothing.
  void Drain();
  // Raises the first failure, if there was one.
  void RaiseFailure();
  // How many files are under their names so far, in the order handed over.
  std::size_t committed();
  // Appends to `named`, in the order handed over, what became of each file
  // the namer finished since the last call: true for one under its name,
  // false for one dropped because its name was taken (IfTaken::kLeave).
  void TakeOutcomes(std::deque<bool>& named);

 private:
  // A file in flight. `ready` says whose it is; the rest belongs to one
  // thread at a time (monitor.h rule 2): the caller's until it counts the
  // file's job in queued_ (or, writing it itself, stores `ready`), then a
  // writer's until it stores `ready`, then the namer's until it counts the
  // file in committed_.
  struct Slot {
    // index + 1 once the file is written (or failed): a writer stores it
    // (release) in Publish of `written`, on which the namer waits for this
    // slot alone.
    std::atomic<std::size_t> ready{0};
    Monitor written;
    std::unique_ptr<OutputFile> file;
    std::string name;
    std::string shown;
    SlotBuffer content;
    std::size_t size = 0;
    std::size_t booked = 0;  // content bytes counted in booked_
    bool to_write = false;   // the content waits for a writer
    OutputFile::IfTaken if_taken = OutputFile::IfTaken::kReplace;
    std::exception_ptr failure;
  };

  Slot& SlotFor(std::size_t index) { return slots_[index % slots_.size()]; }
  // Waits for room for one more file of `size` bytes; raises a failure.
  Slot& Next(std::size_t size);
  // Starts the writer threads, at the first file for one: an archive of
  // large files, or of small ones only, never needs them.
  void StartWriters();
  // Gives the file just filled in to a writer, or, where it is written here
  // already or nobody writes for the caller, writes it and passes it on.
  void Handed(bool to_writer);
  // Writes `size` bytes of `content` into a new file for `slot`, unless an
  // earlier file failed (nothing later is named, so nothing later is made).
  void Write(Slot& slot, const char* content);
  // Hands file `index`, written, to the namer.
  void Written(std::size_t index, Slot& slot);
  void RunWriter();
  // Puts file `index`, which is written, under its name; false after a
  // failure, which ends the naming.
  bool Name(std::size_t index);
  void RunNamer();
  void Fail(std::exception_ptr failure);
  bool failed() const { return failed_.load(std::memory_order_acquire); }

  const Directory& dir_;
  const Limits limits_;
  std::vector<Slot> slots_;

  // The writers wait on handed_ for the caller, the caller on room_ for the
  // namer and the writers, the namer on a slot's monitor for its file: a
  // change takes a lock only where somebody waits for that very change.
  Monitor handed_;
  Monitor room_;
  // Atomics (monitor.h rule 1), each written in Publish or Change of the
  // monitor its waiters wait on:
  std::atomic<std::size_t> queued_{0};     // jobs for the writers; the caller (handed_)
  std::atomic<std::size_t> claimed_{0};    // jobs taken by writers; the writers
  std::atomic<std::size_t> committed_{0};  // files under their names; the namer (room_)
  std::atomic<std::size_t> booked_{0};     // content bytes not yet written; the caller
                                           // adds, the writers take off (room_)
  std::atomic<bool> failed_{false};        // failure_ is set; its setter (room_)
  std::atomic<bool> closing_{false};       // the destructor (handed_ and every slot's)
  // The first failure: written once, by the namer (or the caller without
  // one), before failed_; read only after failed_ (rule 2).
  std::exception_ptr failure_;
  std::deque<bool> outcomes_;  // not yet taken by the caller; the namer adds; guarded by room_
  // The file of job j at j % size: the caller writes it before it counts
  // the job in queued_, a writer reads it after (rule 2). Job j + size
  // needs room for a file that only comes once job j's file is named.
  std::vector<std::size_t> jobs_;

  // The caller's alone.
  std::size_t handed_over_ = 0;  // files handed over
  std::size_t jobs_queued_ = 0;  // its own count of queued_
  bool writers_started_ = false;
  std::size_t writers_ = 0;  // writer threads running
  bool namer_ = false;       // a namer thread runs
  Workers threads_;
};

}  // namespace ordnerpack
