// SPDX-License-Identifier: GPL-3.0-or-later
// How many threads a pack starts to read the coming files: as many as the
// cores this process may use call for (its affinity mask, not the machine's
// count), and none for a folder of one file.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <string>

#include "archive/pack.h"
#include "archive/progress.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/thread_limit.h"

namespace ordnerpack {
namespace {

using testing::ThreadsOfThisProcess;
using testing::WriteFile;

// The most threads this process had at any report of the pack.
class ThreadCount : public Progress {
 public:
  void FileDone(std::int32_t /*done*/, std::int32_t /*total*/) override { Count(); }
  void BytesDone(std::int64_t /*done*/, std::int64_t /*total*/) override { Count(); }
  void Yield() override {}
  bool StopRequested() override { return false; }
  int most() const { return most_; }

 private:
  void Count() { most_ = std::max(most_, ThreadsOfThisProcess()); }
  int most_ = 0;
};

// This thread's affinity mask narrowed to its first `cores` cores for the
// lifetime of the object; the threads a pack starts inherit it.
class NarrowedMask {
 public:
  explicit NarrowedMask(int cores) {
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
      if (CPU_ISSET(cpu, &before_)) {
        CPU_SET(cpu, &narrowed);
        ++taken;
      }
    }
    sched_setaffinity(0, sizeof narrowed, &narrowed);
  }
  NarrowedMask(const NarrowedMask&) = delete;
  NarrowedMask& operator=(const NarrowedMask&) = delete;
  ~NarrowedMask() { sched_setaffinity(0, sizeof before_, &before_); }

 private:
  cpu_set_t before_;
};

int UsableCoresOfThisThread() {
  cpu_set_t set;
  sched_getaffinity(0, sizeof set, &set);
  return CPU_COUNT(&set);
}

class PackThreadsTest : public testing::EngineTest {
 protected:
  // The most threads beside the test's own while `folder` is packed on
  // `cores` cores.
  int ThreadsWhilePacking(const std::string& folder, int cores) {
    const NarrowedMask mask(cores);
    const int before = ThreadsOfThisProcess();
    ThreadCount count;
    SaveFilesToArchiv(folder, archive_, "*.*", count);
    return count.most() - before;
  }
};

TEST_F(PackThreadsTest, ReadersFollowTheCoresThisProcessMayUseAndOneFileGetsNone) {
  // Many more files than the readers' window, so that the readers are all
  // still there when the packer reports its first file.
  for (int i = 0; i < 2000; ++i) WriteFile(source_ + "/datei" + std::to_string(i), "kurz");
  const std::string one = tmp_.MakeFolder("eine");
  WriteFile(one + "/gross.bin", std::string(std::size_t{8} << 20, 'g'));

  // Once before counting: a ThreadSanitizer build starts a thread of its own
  // with the first thread of the process.
  ThreadsWhilePacking(one, 1);
  const int without_readers = ThreadsWhilePacking(one, 1);
  // Four readers however few the cores: they wait in their system calls as
  // much as they compute.
  EXPECT_EQ(ThreadsWhilePacking(source_, 1) - without_readers, 4) << "on one core";
  // With more cores, all but the packer's and the archive writer's, up to
  // eight.
  const int cores = std::min(UsableCoresOfThisThread(), 12);
  if (cores < 7) GTEST_SKIP() << "only " << cores << " cores to use: as few readers as on one";
  EXPECT_EQ(ThreadsWhilePacking(source_, cores) - without_readers, std::min(cores - 2, 8))
      << "on " << cores << " cores";
}

}  // namespace
}  // namespace ordnerpack
