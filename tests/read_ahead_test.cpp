// SPDX-License-Identifier: GPL-3.0-or-later
// The readers that warm files ahead of the packer, watched from outside: an
// inotify watch on the folder sees every file they open, /proc/self/fd every
// descriptor they hold, /proc/self/task every thread.
#include "platform/concurrency/read_ahead.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "archive/errors.h"
#include "archive/pack.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using namespace std::chrono_literals;
using testing::ArchiveBytes;
using testing::ReadFile;
using testing::RecordingProgress;
using testing::TempFolder;
using testing::WriteFile;

int CountEntries(const char* folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}
int OpenDescriptors() { return CountEntries("/proc/self/fd"); }
int Threads() { return CountEntries("/proc/self/task"); }

// A joined thread may linger in /proc/self/task for a moment after its join.
bool ThreadsSettleAt(int expected) {
  for (int i = 0; i < 200; ++i) {
    if (Threads() == expected) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// Counts the opens of each file in one folder, by name.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& folder) : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_OPEN), 0);
  }
  ~OpenWatch() { ::close(fd_); }

  // Collects the events that arrive within `quiet` of each other.
  void Drain(std::chrono::milliseconds quiet = 50ms) {
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, static_cast<int>(quiet.count())) > 0) {
      alignas(inotify_event) char buffer[64 * 1024];
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) ++opens_[event->name];
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }
  // Waits (up to a few seconds) until `name` has been opened `times` times.
  bool WaitFor(const std::string& name, int times = 1) {
    for (int i = 0; i < 100 && Opens(name) < times; ++i) Drain(50ms);
    return Opens(name) >= times;
  }
  int Opens(const std::string& name) const {
    const auto it = opens_.find(name);
    return it == opens_.end() ? 0 : it->second;
  }

 private:
  int fd_;
  std::map<std::string, int> opens_;
};

class ReadAheadTest : public ::testing::Test {
 protected:
  TempFolder tmp_;
  std::string folder_ = tmp_.MakeFolder("quelle");
  std::vector<std::string> names_;

  void MakeFiles(int count, std::size_t size) {
    for (int i = 0; i < count; ++i) {
      names_.push_back("datei" + std::to_string(i) + ".bin");
      WriteFile(folder_ + "/" + names_.back(), std::string(size, static_cast<char>('a' + i % 26)));
    }
  }
  ReadAhead::NameAt NameAt() const {
    return [this](std::size_t i) { return std::string_view(names_[i]); };
  }
  // The highest file number opened so far, -1 for none.
  int HighestOpened(const OpenWatch& watch) const {
    int highest = -1;
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (watch.Opens(names_[i]) > 0) highest = static_cast<int>(i);
    }
    return highest;
  }
};

constexpr auto kAtOnce = std::chrono::microseconds(0);

TEST_F(ReadAheadTest, StaysWithinTheFileWindow) {
  MakeFiles(300, 100);
  OpenWatch watch(folder_);
  ReadAhead ahead(folder_, names_.size(), NameAt(), {8, 1LL << 30, 3, kAtOnce});
  ASSERT_TRUE(watch.WaitFor(names_[8]));
  watch.Drain();
  EXPECT_EQ(HighestOpened(watch), 8);
  EXPECT_EQ(watch.Opens(names_[0]), 0) << "the packer opens the first file itself";

  ahead.Reached(100);
  ASSERT_TRUE(watch.WaitFor(names_[108]));
  watch.Drain();
  EXPECT_EQ(HighestOpened(watch), 108);
  // Files the packer passed before their turn are not warmed any more.
  for (int i = 9; i < 100; ++i) EXPECT_EQ(watch.Opens(names_[i]), 0) << names_[i];
}

TEST_F(ReadAheadTest, StaysWithinTheByteWindow) {
  MakeFiles(40, 1 << 20);
  OpenWatch watch(folder_);
  ReadAhead ahead(folder_, names_.size(), NameAt(), {100, 3LL << 20, 4, kAtOnce});
  ASSERT_TRUE(watch.WaitFor(names_[3]));
  watch.Drain();
  EXPECT_EQ(HighestOpened(watch), 3);  // files 1, 2 and 3: three MiB

  ahead.Reached(2);  // file 1 is done: one more MiB may come
  ASSERT_TRUE(watch.WaitFor(names_[4]));
  watch.Drain();
  EXPECT_EQ(HighestOpened(watch), 4);
}

TEST_F(ReadAheadTest, AFileLargerThanTheByteWindowIsWarmedWhenNothingElseIsBooked) {
  MakeFiles(3, 2 << 20);
  OpenWatch watch(folder_);
  ReadAhead ahead(folder_, names_.size(), NameAt(), {10, 1LL << 20, 2, kAtOnce});
  ASSERT_TRUE(watch.WaitFor(names_[1]));
  watch.Drain();
  EXPECT_EQ(HighestOpened(watch), 1);
  ahead.Reached(2);
  ASSERT_TRUE(watch.WaitFor(names_[2]));
}

TEST_F(ReadAheadTest, MissingFilesAndFoldersAreSkipped) {
  MakeFiles(10, 10);
  ::unlink((folder_ + "/" + names_[2]).c_str());
  tmp_.MakeFolder("quelle/" + names_[3] + ".d");
  names_[3] += ".d";
  OpenWatch watch(folder_);
  ReadAhead ahead(folder_, names_.size(), NameAt(), {20, 1LL << 30, 2, kAtOnce});
  ASSERT_TRUE(watch.WaitFor(names_[9]));
  watch.Drain();
  EXPECT_EQ(watch.Opens(names_[3]), 0);
}

TEST_F(ReadAheadTest, DestructionStopsEveryReaderAndClosesEveryDescriptor) {
  MakeFiles(2000, 10);
  const int fds = OpenDescriptors();
  const int threads = Threads();
  {
    ReadAhead ahead(folder_, names_.size(), NameAt(), {64, 1LL << 30, 4, kAtOnce});
    for (std::size_t i = 0; i < 500; ++i) ahead.Reached(i);
    EXPECT_GT(Threads(), threads);
  }
  EXPECT_EQ(OpenDescriptors(), fds);
  EXPECT_TRUE(ThreadsSettleAt(threads));
}

TEST_F(ReadAheadTest, NoThreadStartsWhileThePackerIsFast) {
  MakeFiles(50, 10);
  const int threads = Threads();
  const auto name_at = [this](std::size_t i) { return std::string_view(names_[i % 50]); };
  ReadAhead ahead(folder_, std::size_t{1} << 40, name_at, {64, 1LL << 30, 4, 1h});
  const auto end = std::chrono::steady_clock::now() + 20ms;
  for (std::size_t i = 0; std::chrono::steady_clock::now() < end; ++i) ahead.Reached(i);
  EXPECT_EQ(Threads(), threads);
}

// Packing with the readers running: the packer is slowed down by its caller,
// as a window is, so that the readers start, as they do on a cold disk.
class PackWithReadAheadTest : public ReadAheadTest {
 protected:
  std::string archive_ = tmp_ / "archiv.dat";
  RecordingProgress progress_;

  void SlowDownThePacker() {
    progress_.on_yield = [] { std::this_thread::sleep_for(100us); };
  }
  // The names in the order the folder lists them, which is the packing order.
  std::vector<std::string> ListingOrder() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }
  // The archive as the format defines it.
  std::string ExpectedArchive() const {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& name : ListingOrder()) {
      entries.emplace_back(name, ReadFile(folder_ + "/" + name));
    }
    return ArchiveBytes(entries);
  }
};

TEST_F(PackWithReadAheadTest, TheArchiveIsTheSameWithAndWithoutTheReaders) {
  // Sizes on both sides of the buffered limit and of one page.
  const std::pair<std::size_t, int> kFiles[] = {
      {0, 40}, {1, 40}, {4096, 100}, {70000, 40}, {3 << 20, 3}};
  for (const auto& [size, count] : kFiles) {
    for (int i = 0; i < count; ++i) {
      names_.push_back(std::to_string(size) + "-" + std::to_string(i) + ".bin");
      std::string content(size, '\0');
      for (std::size_t b = 0; b < size; ++b) content[b] = static_cast<char>((b * 7 + i) % 251);
      WriteFile(folder_ + "/" + names_.back(), content);
    }
  }
  const std::string expected = ExpectedArchive();

  const auto total = static_cast<std::int32_t>(names_.size());
  // A fast run, in which the readers are not needed.
  ASSERT_EQ(SaveFilesToArchiv(folder_, archive_, "*.*", progress_), total);
  EXPECT_EQ(ReadFile(archive_), expected);

  OpenWatch watch(folder_);
  SlowDownThePacker();
  progress_.reports.clear();
  ASSERT_EQ(SaveFilesToArchiv(folder_, archive_, "*.*", progress_), total);
  EXPECT_EQ(ReadFile(archive_), expected);
  ASSERT_EQ(progress_.reports.size(), names_.size());
  for (std::int32_t i = 0; i < total; ++i) EXPECT_EQ(progress_.reports[i].done, i + 1);
  // The readers did run: some files were opened by them and by the packer.
  watch.Drain();
  int opened_twice = 0;
  for (const auto& name : names_) opened_twice += watch.Opens(name) >= 2 ? 1 : 0;
  EXPECT_GT(opened_twice, 0);
}

TEST_F(PackWithReadAheadTest, CancelAndFailureStopTheReadersAndLeaveNoDescriptor) {
  MakeFiles(1000, 100);
  const int fds = OpenDescriptors();
  const int threads = Threads();
  SlowDownThePacker();
  const auto slow_yield = progress_.on_yield;

  int yields = 0;
  progress_.on_yield = [&] {
    slow_yield();
    if (++yields == 100) progress_.stop = true;
  };
  EXPECT_THROW(SaveFilesToArchiv(folder_, archive_, "*.*", progress_), CancelledError);
  EXPECT_EQ(OpenDescriptors(), fds);
  EXPECT_TRUE(ThreadsSettleAt(threads));
  EXPECT_FALSE(testing::Exists(archive_));

  // A file that turns into a folder after the listing fails the run.
  progress_.stop = false;
  yields = 0;
  const std::string doomed = folder_ + "/" + ListingOrder()[400];
  progress_.on_yield = [&] {
    slow_yield();
    if (++yields == 50) {
      ::unlink(doomed.c_str());
      ::mkdir(doomed.c_str(), 0755);
    }
  };
  EXPECT_THROW(SaveFilesToArchiv(folder_, archive_, "*.*", progress_), Error);
  EXPECT_EQ(OpenDescriptors(), fds);
  EXPECT_TRUE(ThreadsSettleAt(threads));
}

}  // namespace
}  // namespace ordnerpack
