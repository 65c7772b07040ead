// SPDX-License-Identifier: GPL-3.0-or-later
// The watch on a folder that tells the packer which names may stand for
// other bytes since its readers read them. It reads the system's reports
// only once the system has signalled the watching thread; these tests make
// each kind of change from the watching thread, from another thread and
// from another process, and check that the very next look sees it, also
// where the signal cannot be had.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/concurrency/file_looks.h"
#include "platform/files/directory.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::TempFolder;
using testing::WriteFile;

struct ChangeKind {
  const char* title;
  std::function<void(const TempFolder& tmp, const std::string& file)> make;
};

// Every kind of change a watch must see.
std::vector<ChangeKind> Changes() {
  return {
      {"rewritten with the same length",
       [](const TempFolder&, const std::string& f) { WriteFile(f, "XXXX"); }},
      {"appended to",
       [](const TempFolder&, const std::string& f) {
         const int fd = ::open(f.c_str(), O_WRONLY | O_APPEND);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::write(fd, "+", 1), 1);
         ::close(fd);
       }},
      {"truncated",
       [](const TempFolder&, const std::string& f) { ASSERT_EQ(::truncate(f.c_str(), 1), 0); }},
      {"its rights changed",
       [](const TempFolder&, const std::string& f) { ASSERT_EQ(::chmod(f.c_str(), 0600), 0); }},
      {"removed",
       [](const TempFolder&, const std::string& f) { ASSERT_EQ(::unlink(f.c_str()), 0); }},
      {"another file renamed over it",
       [](const TempFolder& tmp, const std::string& f) {
         WriteFile(tmp / "neu", "neu");
         ASSERT_EQ(::rename((tmp / "neu").c_str(), f.c_str()), 0);
       }},
  };
}

// Who makes the change, and how the watching thread learns that it is made.
enum class ChangedBy { kThisThread, kAnotherThread, kAnotherProcess };

void MakeChange(ChangedBy by, const std::function<void()>& change) {
  switch (by) {
    case ChangedBy::kThisThread:
      change();
      return;
    case ChangedBy::kAnotherThread:
      std::thread(change).join();
      return;
    case ChangedBy::kAnotherProcess: {
      std::fflush(nullptr);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        change();
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      return;
    }
  }
}

class FolderWatchTest : public ::testing::Test {
 protected:
  TempFolder tmp_;
  std::string folder_ = tmp_.MakeFolder("quelle");

  // Every kind of change, by each of the three, seen at the first look
  // after it, while the other names stay unchanged.
  void ExpectEveryChangeSeen() {
    for (const ChangedBy by :
         {ChangedBy::kThisThread, ChangedBy::kAnotherThread, ChangedBy::kAnotherProcess}) {
      for (const auto& kind : Changes()) {
        SCOPED_TRACE(std::string(kind.title) + ", by " + std::to_string(static_cast<int>(by)));
        WriteFile(folder_ + "/a.txt", "aaaa");
        WriteFile(folder_ + "/b.txt", "bbbb");
        const Directory folder = Directory::Open(folder_);
        const auto watch = FolderWatch::Start(folder);
        ASSERT_NE(watch, nullptr);
        // Looks while nothing changes.
        for (int i = 0; i < 3; ++i) {
          EXPECT_TRUE(watch->Unchanged("a.txt"));
          EXPECT_TRUE(watch->Unchanged("b.txt"));
        }
        const std::string file = folder_ + "/a.txt";
        MakeChange(by, [&] { kind.make(tmp_, file); });
        EXPECT_FALSE(watch->Unchanged("a.txt"));
        EXPECT_TRUE(watch->Unchanged("b.txt"));
        EXPECT_FALSE(watch->Unchanged("a.txt"));
      }
    }
  }
};

TEST_F(FolderWatchTest, EveryChangeIsSeenAtTheNextLook) { ExpectEveryChangeSeen(); }

TEST_F(FolderWatchTest, AChangeBeforeTheWatchStartsIsNotAChange) {
  WriteFile(folder_ + "/a.txt", "aaaa");
  WriteFile(folder_ + "/a.txt", "AAAA");
  const Directory folder = Directory::Open(folder_);
  const auto watch = FolderWatch::Start(folder);
  ASSERT_NE(watch, nullptr);
  EXPECT_TRUE(watch->Unchanged("a.txt"));
}

// A thread that blocks the signal never gets it: its watch reads the
// reports at every look instead.
TEST_F(FolderWatchTest, EveryChangeIsSeenOnAThreadThatBlocksTheSignal) {
  std::thread([this] {
    sigset_t io;
    sigemptyset(&io);
    sigaddset(&io, SIGIO);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &io, nullptr), 0);
    ExpectEveryChangeSeen();
  }).join();
}

// The signal interrupts none of the watching thread's own system calls: a
// read from a pipe that waits while a change is made goes on and returns
// the byte that comes after.
TEST_F(FolderWatchTest, TheSignalInterruptsNoCallOfTheWatchingThread) {
  WriteFile(folder_ + "/a.txt", "aaaa");
  const Directory folder = Directory::Open(folder_);
  const auto watch = FolderWatch::Start(folder);
  ASSERT_NE(watch, nullptr);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  std::thread changer([&] {
    ::usleep(50 * 1000);  // the reader below waits by now
    WriteFile(folder_ + "/a.txt", "AAAA");
    ::usleep(50 * 1000);
    ASSERT_EQ(::write(pipe_ends[1], "x", 1), 1);
  });
  char byte = 0;
  const ssize_t got = ::read(pipe_ends[0], &byte, 1);
  const int error = errno;
  changer.join();
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  EXPECT_EQ(got, 1) << std::strerror(error);
  EXPECT_EQ(byte, 'x');
  EXPECT_FALSE(watch->Unchanged("a.txt"));
}

// A program that handles SIGIO itself keeps its handler; the watch then
// reads the reports at every look. Run in a process of its own, as the
// handler is the process's.
void OtherHandler(int /*signal_number*/) {}

TEST_F(FolderWatchTest, AHandlerOfTheProgramsOwnStaysAndChangesAreStillSeen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        struct sigaction action {};
        action.sa_handler = OtherHandler;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGIO, &action, nullptr);
        ExpectEveryChangeSeen();
        struct sigaction now {};
        ::sigaction(SIGIO, nullptr, &now);
        const bool kept = now.sa_handler == OtherHandler;
        std::_Exit(kept && !::testing::Test::HasFailure() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ordnerpack
