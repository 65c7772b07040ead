// SPDX-License-Identifier: GPL-3.0-or-later
// New files written on several threads and put under their names strictly in
// the order they were handed over, each only once it is complete. Creating
// and writing a small file costs more than reading it from an archive, and
// the unnamed files (O_TMPFILE) of one folder can be made and filled on
// several threads at once, while naming them keeps one order.
//
// The caller hands over each file in turn: the content of a small one, which
// a writer thread puts into a new unnamed file, or a file it wrote itself.
// One namer thread commits them in that order. The first failure, of a
// writer or of a commit, ends the naming there: no later file is ever put
// under its name (an unnamed file just vanishes), and the failure is raised
// to the caller at its next call. So a failure at file k leaves files
// 1 … k−1 under their names and nothing of k and beyond, as a run that did
// one file after the other would.
//
// Bounded: at most `files` files (each an open descriptor) and `bytes`
// bytes of content are between the caller and the namer. With `files` 0, or
// where the system refuses the namer thread, there are no threads: the
// caller writes and names each file as it hands it over. Every thread blocks
// all signals and is joined before the destructor returns; the destructor
// names nothing more.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/directory.h"
#include "platform/files/output_file.h"
#include "platform/concurrency/wait_point.h"

namespace ordnerpack {

class OrderedFiles {
 public:
  struct Limits {
    unsigned writers;   // writer threads; 0 writes each file on the caller's thread
    std::size_t files;  // files in flight, at most; 0 names each on the caller's thread
    std::size_t bytes;  // bytes of content waiting for a writer, at most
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
  std::size_t committed() const { return committed_.load(); }
  // Appends to `named`, in the order handed over, what became of each file
  // the namer finished since the last call: true for one under its name,
  // false for one dropped because its name was taken (IfTaken::kLeave).
  void TakeOutcomes(std::deque<bool>& named);

 private:
  struct Slot {
    std::atomic<std::size_t> ready{0};  // index + 1 once the file is written (or failed)
    std::unique_ptr<OutputFile> file;
    std::string name;
    std::string shown;
    std::unique_ptr<char[]> content;
    std::size_t capacity = 0;  // of `content`; a small buffer is kept for the next file
    std::size_t size = 0;
    bool to_write = false;  // the content waits for a writer
    OutputFile::IfTaken if_taken = OutputFile::IfTaken::kReplace;
    std::exception_ptr failure;
  };

  Slot& SlotFor(std::size_t index) { return slots_[index % slots_.size()]; }
  // Waits for room for one more file of `size` bytes; raises a failure.
  Slot& Next(std::size_t size);
  // Starts the writer threads, at the first small file: an archive of large
  // files never needs them.
  void StartWriters();
  void Handed();
  void Write(Slot& slot);
  void RunWriter();
  // Puts file `index`, which is written, under its name; false after a
  // failure, which ends the naming.
  bool Name(std::size_t index);
  void RunNamer();
  void Fail(std::exception_ptr failure);

  const Directory& dir_;
  const Limits limits_;
  std::vector<Slot> slots_;
  std::atomic<std::size_t> pushed_{0};     // files handed over
  std::atomic<std::size_t> claimed_{0};    // files taken by writers
  std::atomic<std::size_t> committed_{0};  // files under their names
  std::atomic<std::size_t> booked_{0};     // content bytes not yet written
  std::atomic<bool> failed_{false};
  std::atomic<bool> closing_{false};
  std::mutex failure_mutex_;
  std::exception_ptr failure_;
  WaitPoint handed_;   // writers and the namer wait for the caller
  WaitPoint written_;  // the namer waits for a writer
  WaitPoint room_;     // the caller waits for the namer
  bool writers_started_ = false;
  std::size_t writers_ = 0;  // writer threads running
  bool namer_ = false;       // a namer thread runs
  std::vector<std::thread> threads_;

  std::mutex outcomes_mutex_;
  std::deque<bool> outcomes_;  // not yet taken by the caller
};

}  // namespace ordnerpack
