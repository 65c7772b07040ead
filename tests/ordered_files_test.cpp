// SPDX-License-Identifier: GPL-3.0-or-later
// New files written on helper threads and named in the order they were
// handed over, on their own: the window reached and released, a failure at
// file k, the destructor while a writer is caught in the middle of its work,
// threads the system refuses. A fanotify gate on the destination holds the
// writers in the creation of their files for as long as a test needs.
#include "platform/concurrency/ordered_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/directory.h"
#include "platform/text/error.h"
#include "tests/support/open_gate.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thread_limit.h"

namespace ordnerpack {
namespace {

using namespace std::chrono_literals;
using testing::FolderNames;
using testing::ReadFile;
using testing::TempFolder;

std::string NameOf(int i) { return "datei" + std::to_string(i); }
// Every third file a little larger, so that a bound between the two sizes
// splits the files between the writers and the caller.
constexpr std::size_t kSmall = 100;
constexpr std::size_t kLarger = 150;
std::string ContentOf(int i) {
  return std::string(i % 3 == 2 ? kLarger : kSmall, static_cast<char>('a' + i % 26));
}

// Every file goes to a writer, however small.
OrderedFiles::Limits LimitsOf(unsigned writers, std::size_t files, std::size_t bytes) {
  OrderedFiles::Limits limits;
  limits.writers = writers;
  limits.files = files;
  limits.bytes = bytes;
  limits.parallel_from = 0;
  return limits;
}

// Only the larger files go to a writer.
OrderedFiles::Limits SplitLimits(unsigned writers, std::size_t files) {
  OrderedFiles::Limits limits = LimitsOf(writers, files, 1 << 20);
  limits.parallel_from = kLarger;
  return limits;
}

class OrderedFilesTest : public ::testing::Test {
 protected:
  TempFolder tmp_;
  std::string folder_ = tmp_.MakeFolder("ziel");
  Directory dir_ = Directory::Open(folder_);

  void PushFile(OrderedFiles& files, int i) {
    const std::string content = ContentOf(i);
    files.PushContent(NameOf(i), folder_ + "/" + NameOf(i), content.data(), content.size());
  }
  // The names 0 … count − 1.
  static std::vector<std::string> NamesUpTo(int count) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) names.push_back(NameOf(i));
    std::sort(names.begin(), names.end());
    return names;
  }
  ::testing::AssertionResult HoldsFilesUpTo(int count) const {
    if (FolderNames(folder_) != NamesUpTo(count)) {
      return ::testing::AssertionFailure() << "not exactly the files before " << count;
    }
    for (int i = 0; i < count; ++i) {
      if (ReadFile(folder_ + "/" + NameOf(i)) != ContentOf(i)) {
        return ::testing::AssertionFailure() << NameOf(i) << " holds other bytes";
      }
    }
    return ::testing::AssertionSuccess();
  }
  // Hands over `count` files on a thread of its own, counting those handed
  // over, then waits until all are named.
  std::future<void> PushInTheBackground(OrderedFiles& files, int count, std::atomic<int>& handed) {
    return std::async(std::launch::async, [this, &files, count, &handed] {
      for (int i = 0; i < count; ++i) {
        PushFile(files, i);
        ++handed;
      }
      files.Finish();
    });
  }
};

// The writers are held in the creation of their first files; the caller
// hands over files until the window is full, and no more; once the writers
// go on, every file comes under its name.
TEST_F(OrderedFilesTest, TheWindowIsReachedAndReleased) {
  struct Case {
    const char* title;
    OrderedFiles::Limits limits;
    std::size_t writers_held;
    int handed_while_held;
  };
  const Case cases[] = {
      {"four files in flight", LimitsOf(2, 4, 1 << 20), 2, 4},
      // Files of 100, 100 and 150 bytes: the first always goes in, the
      // second fits, the third would pass the bound.
      {"250 bytes waiting for a writer", LimitsOf(1, 64, 250), 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::filesystem::remove_all(folder_);
    tmp_.MakeFolder("ziel");
    const Directory dir = Directory::Open(folder_);
    std::string why_not;
    auto gate = testing::OpenGate::Close(folder_, why_not);
    if (!gate) GTEST_SKIP() << why_not;
    OrderedFiles files(dir, c.limits);
    std::atomic<int> handed{0};
    auto pushing = PushInTheBackground(files, 10, handed);
    ASSERT_EQ(gate->AwaitHeld(c.writers_held, 100ms), c.writers_held);
    EXPECT_EQ(handed.load(), c.handed_while_held);
    EXPECT_EQ(files.committed(), 0U);
    EXPECT_EQ(pushing.wait_for(0ms), std::future_status::timeout);
    gate->Open();
    pushing.get();
    EXPECT_EQ(handed.load(), 10);
    EXPECT_EQ(files.committed(), 10U);
    EXPECT_TRUE(HoldsFilesUpTo(10));
  }
}

// A folder in the place of file k makes its creation or its naming fail:
// files 0 … k − 1 are under their names, nothing after, and the failure,
// naming file k, reaches the caller, however the files are written.
TEST_F(OrderedFilesTest, AFailureAtFileKLeavesTheFilesBeforeIt) {
  struct Mode {
    const char* title;
    OrderedFiles::Limits limits;
  };
  const Mode modes[] = {
      {"writer threads", LimitsOf(3, 4, 1 << 20)},
      {"written by the caller, named on a thread", LimitsOf(0, 4, 1 << 20)},
      {"written and named by the caller", LimitsOf(3, 0, 1 << 20)},
      {"every third by a writer, the others by the caller", SplitLimits(3, 4)},
  };
  constexpr int kFiles = 10;
  for (const auto& mode : modes) {
    for (const int k : {0, 1, 5, kFiles - 1}) {
      SCOPED_TRACE(std::string(mode.title) + ", failure at " + std::to_string(k));
      std::filesystem::remove_all(folder_);
      tmp_.MakeFolder("ziel");
      tmp_.MakeFolder("ziel/" + NameOf(k));
      const Directory dir = Directory::Open(folder_);
      OrderedFiles files(dir, mode.limits);
      std::string failure;
      try {
        for (int i = 0; i < kFiles; ++i) PushFile(files, i);
        files.Finish();
      } catch (const Error& e) {
        failure = e.what();
      }
      files.Drain();
      EXPECT_NE(failure.find(NameOf(k)), std::string::npos) << failure;
      EXPECT_THROW(files.RaiseFailure(), Error);
      EXPECT_EQ(files.committed(), static_cast<std::size_t>(k));
      std::vector<std::string> expected = NamesUpTo(k);
      expected.push_back(NameOf(k));
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(FolderNames(folder_), expected);
    }
  }
}

// Small files cost more to hand to a writer than to write: an archive of
// them starts no writer, only the namer; the first file large enough for a
// writer starts them, and the files still come under their names in order.
TEST_F(OrderedFilesTest, WritersStartAtTheFirstFileLargeEnoughForOne) {
  // A ThreadSanitizer build starts a thread of its own with the first thread
  // of the process: that one comes before the count.
  std::thread([] {}).join();
  const int threads = testing::ThreadsOfThisProcess();
  OrderedFiles::Limits limits = LimitsOf(3, 8, 1 << 20);
  limits.parallel_from = 1000;
  OrderedFiles files(dir_, limits);
  constexpr int kFiles = 30;
  for (int i = 0; i < kFiles; ++i) PushFile(files, i);
  EXPECT_EQ(testing::ThreadsOfThisProcess(), threads + 1) << "more threads than the namer";
  const std::string large(1000, 'x');
  files.PushContent(NameOf(kFiles), folder_ + "/" + NameOf(kFiles), large.data(), large.size());
  EXPECT_EQ(testing::ThreadsOfThisProcess(), threads + 4) << "not the namer and three writers";
  const std::string content = ContentOf(kFiles + 1);
  files.PushContent(NameOf(kFiles + 1), folder_ + "/" + NameOf(kFiles + 1), content.data(),
                    content.size());
  files.Finish();
  EXPECT_EQ(files.committed(), static_cast<std::size_t>(kFiles + 2));
  EXPECT_EQ(ReadFile(folder_ + "/" + NameOf(kFiles)), large);
  EXPECT_EQ(ReadFile(folder_ + "/" + NameOf(kFiles + 1)), content);
  ::unlink((folder_ + "/" + NameOf(kFiles)).c_str());
  ::unlink((folder_ + "/" + NameOf(kFiles + 1)).c_str());
  EXPECT_TRUE(HoldsFilesUpTo(kFiles));
}

// The destructor waits for the writers it cannot stop in the middle of a
// file, and names nothing more.
TEST_F(OrderedFilesTest, TheDestructorWaitsForAWriterInTheMiddleOfItsWorkAndNamesNothing) {
  std::string why_not;
  auto gate = testing::OpenGate::Close(folder_, why_not);
  if (!gate) GTEST_SKIP() << why_not;
  const int threads = testing::ThreadsOfThisProcess();
  auto files = std::make_unique<OrderedFiles>(dir_, LimitsOf(2, 8, 1 << 20));
  for (int i = 0; i < 5; ++i) PushFile(*files, i);
  ASSERT_EQ(gate->AwaitHeld(2), 2U);
  auto gone = std::async(std::launch::async, [&] { files.reset(); });
  EXPECT_EQ(gone.wait_for(100ms), std::future_status::timeout)
      << "the destructor returned while its writers were still at work";
  gate->Open();
  gone.get();
  EXPECT_EQ(FolderNames(folder_), std::vector<std::string>{});
  EXPECT_TRUE(testing::ThreadsSettleAt(threads));
}

// Where the system refuses threads, the files are written and named with
// those it allows, or on the caller's thread: the same files, the same
// failure, never an abort.
TEST_F(OrderedFilesTest, ThreadsThatCannotBeStartedChangeNothingButWhoWrites) {
  constexpr int kFiles = 30;
  constexpr int kFailing = 20;
  tmp_.MakeFolder("ziel/" + NameOf(kFailing));
  for (const unsigned allowed : {0U, 1U, 2U}) {
    SCOPED_TRACE(std::to_string(allowed) + " threads allowed");
    std::string why_not;
    const auto failure = testing::WithThreadLimit(
        allowed,
        [&]() -> std::string {
          std::string message;
          OrderedFiles files(dir_, LimitsOf(4, 8, 1 << 20));
          int threads = 0;
          try {
            for (int i = 0; i < kFiles; ++i) {
              PushFile(files, i);
              // Before the failure ends the naming, and with it the namer.
              if (i == 0) threads = testing::ThreadsOfThisProcess();
            }
            files.Finish();
          } catch (const Error& e) {
            message = e.what();
          }
          if (threads != static_cast<int>(allowed) + 1) {
            return "threads running: " + std::to_string(threads);
          }
          files.Drain();
          if (message.find(NameOf(kFailing)) == std::string::npos) return "failure: " + message;
          if (files.committed() != kFailing) {
            return "committed: " + std::to_string(files.committed());
          }
          return "";
        },
        why_not);
    if (!failure) GTEST_SKIP() << why_not;
    EXPECT_EQ(*failure, "");
    std::vector<std::string> expected = NamesUpTo(kFailing);
    expected.push_back(NameOf(kFailing));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(folder_), expected);
    for (int i = 0; i < kFailing; ++i) ::unlink((folder_ + "/" + NameOf(i)).c_str());
  }
}

}  // namespace
}  // namespace ordnerpack
