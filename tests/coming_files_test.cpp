// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of the coming files, on their own and under the packer,
// watched from outside: an inotify watch on the folder sees every file they
// open, /proc/self/fd every descriptor they hold, /proc/self/task every
// thread, and a fanotify gate holds their opens where a test needs them
// caught in the middle.
#include "platform/concurrency/coming_files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include "archive/errors.h"
#include "archive/pack.h"
#include "platform/files/directory.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/open_gate.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thread_limit.h"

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
int Threads() { return testing::ThreadsOfThisProcess(); }
using testing::ThreadsSettleAt;

// Counts the opens of each file in one folder, by name (or, with IN_ACCESS,
// its reads).
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& folder, std::uint32_t events = IN_OPEN)
      : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), events), 0);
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
  // Waits (up to a few seconds) until `files` files have been opened.
  bool WaitFor(std::size_t files) {
    for (int i = 0; i < 100 && opens_.size() < files; ++i) Drain(50ms);
    return opens_.size() >= files;
  }
  int Opens(const std::string& name) const {
    const auto it = opens_.find(name);
    return it == opens_.end() ? 0 : it->second;
  }

 private:
  int fd_;
  std::map<std::string, int> opens_;
};

class ComingFilesTest : public ::testing::Test {
 protected:
  TempFolder tmp_;
  std::string folder_ = tmp_.MakeFolder("quelle");
  std::vector<std::string> names_;

  static std::string ContentOf(int i, std::size_t size) {
    return std::string(size, static_cast<char>('a' + i % 26));
  }
  void MakeFiles(int count, std::size_t size) {
    for (int i = 0; i < count; ++i) {
      names_.push_back("datei" + std::to_string(i) + ".bin");
      WriteFile(folder_ + "/" + names_.back(), ContentOf(i, size));
    }
  }
  ComingFiles::NameAt NameAt() const {
    return [this](std::size_t i) { return std::string_view(names_[i]); };
  }
  // How many of the files `first` … `last` have been opened.
  int OpenedAmong(const OpenWatch& watch, int first, int last) const {
    int opened = 0;
    for (int i = first; i <= last; ++i) opened += watch.Opens(names_[i]) > 0 ? 1 : 0;
    return opened;
  }
  // The highest file number opened so far, -1 for none.
  int HighestOpened(const OpenWatch& watch) const {
    int highest = -1;
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (watch.Opens(names_[i]) > 0) highest = static_cast<int>(i);
    }
    return highest;
  }
  // With hints only, as where no content may be read ahead.
  static ComingFiles::Limits Hints(std::size_t files, std::int64_t bytes, unsigned readers,
                                   std::chrono::microseconds slow_file) {
    ComingFiles::Limits limits;
    limits.files = files;
    limits.hinted_bytes = bytes;
    limits.readers = readers;
    limits.contents = false;
    limits.slow_file = slow_file;
    return limits;
  }
  // With the contents of files up to 64 KiB read ahead.
  static ComingFiles::Limits Contents(std::size_t files, std::size_t bytes, unsigned readers) {
    ComingFiles::Limits limits;
    limits.files = files;
    limits.held_bytes = bytes;
    limits.readers = readers;
    limits.largest = std::int64_t{64} * 1024;
    return limits;
  }

  Directory dir_ = Directory::Open(folder_);
};

constexpr auto kAtOnce = std::chrono::microseconds(0);

TEST_F(ComingFilesTest, HintsStayWithinTheFileWindow) {
  MakeFiles(300, 100);
  OpenWatch watch(folder_);
  ComingFiles ahead(dir_, names_.size(), NameAt(), Hints(8, 1LL << 30, 3, kAtOnce));
  ASSERT_TRUE(watch.WaitFor(names_[8]));
  watch.Drain();
  EXPECT_EQ(HighestOpened(watch), 8);
  EXPECT_EQ(watch.Opens(names_[0]), 0) << "the packer opens the first file itself";

  EXPECT_EQ(ahead.Take(100), std::nullopt);
  // The window reaches to file 108; the readers fill it a quarter (two
  // files) at a time.
  ASSERT_TRUE(watch.WaitFor(names_[107]));
  watch.Drain();
  EXPECT_GE(HighestOpened(watch), 107);
  EXPECT_LE(HighestOpened(watch), 108);
  // Files the packer passed before their turn are not warmed any more.
  for (int i = 9; i < 100; ++i) EXPECT_EQ(watch.Opens(names_[i]), 0) << names_[i];
}

// With one reader the files come strictly in turn; with several, any of
// the coming files may take the room first, but never more than fits.
TEST_F(ComingFilesTest, HintsStayWithinTheByteWindow) {
  MakeFiles(40, 1 << 20);
  for (const unsigned readers : {1U, 4U}) {
    SCOPED_TRACE(std::to_string(readers) + " readers");
    OpenWatch watch(folder_);
    ComingFiles ahead(dir_, names_.size(), NameAt(), Hints(100, 3LL << 20, readers, kAtOnce));
    ASSERT_TRUE(watch.WaitFor(3));
    watch.Drain();
    EXPECT_EQ(OpenedAmong(watch, 1, 4), 3) << "three MiB";
    EXPECT_LE(HighestOpened(watch), 4);
    if (readers == 1) {
      EXPECT_EQ(HighestOpened(watch), 3);
    }

    ahead.Take(2);  // file 1 is done: one more MiB may come
    ASSERT_TRUE(watch.WaitFor(4));
    watch.Drain();
    EXPECT_EQ(OpenedAmong(watch, 1, 4), 4);
    EXPECT_EQ(HighestOpened(watch), 4);
  }
}

// One reader: with two, the reader of file 2 may book the window before the
// reader of file 1 has looked at its file, and file 1 then rightly waits.
TEST_F(ComingFilesTest, AFileLargerThanTheByteWindowIsWarmedWhenNothingElseIsBooked) {
  MakeFiles(3, 2 << 20);
  OpenWatch watch(folder_);
  ComingFiles ahead(dir_, names_.size(), NameAt(), Hints(10, 1LL << 20, 1, kAtOnce));
  ASSERT_TRUE(watch.WaitFor(names_[1]));
  watch.Drain();
  EXPECT_EQ(HighestOpened(watch), 1);
  ahead.Take(2);
  ASSERT_TRUE(watch.WaitFor(names_[2]));
}

TEST_F(ComingFilesTest, MissingFilesAndFoldersAreSkipped) {
  MakeFiles(10, 10);
  ::unlink((folder_ + "/" + names_[2]).c_str());
  tmp_.MakeFolder("quelle/" + names_[3] + ".d");
  names_[3] += ".d";
  OpenWatch watch(folder_);
  ComingFiles ahead(dir_, names_.size(), NameAt(), Hints(20, 1LL << 30, 2, kAtOnce));
  ASSERT_TRUE(watch.WaitFor(names_[9]));
  watch.Drain();
  EXPECT_EQ(watch.Opens(names_[3]), 0);
}

TEST_F(ComingFilesTest, DestructionStopsEveryReaderAndClosesEveryDescriptor) {
  MakeFiles(2000, 10);
  const int fds = OpenDescriptors();
  const int threads = Threads();
  for (const bool contents : {false, true}) {
    SCOPED_TRACE(contents ? "contents" : "hints only");
    {
      ComingFiles ahead(dir_, names_.size(), NameAt(),
                        contents ? Contents(64, 1 << 20, 4) : Hints(64, 1LL << 30, 4, kAtOnce));
      for (std::size_t i = 0; i < 500; ++i) ahead.Take(i);
      EXPECT_GT(Threads(), threads);
    }
    EXPECT_EQ(OpenDescriptors(), fds);
    EXPECT_TRUE(ThreadsSettleAt(threads));
  }
}

TEST_F(ComingFilesTest, NoThreadStartsWhileThePackerIsFast) {
  MakeFiles(50, 10);
  const int threads = Threads();
  const auto name_at = [this](std::size_t i) { return std::string_view(names_[i % 50]); };
  ComingFiles ahead(dir_, std::size_t{1} << 40, name_at, Hints(64, 1LL << 30, 4, 1h));
  const auto end = std::chrono::steady_clock::now() + 20ms;
  for (std::size_t i = 0; std::chrono::steady_clock::now() < end; ++i) ahead.Take(i);
  EXPECT_EQ(Threads(), threads);
}

// Small files are read once, by a reader, and their bytes handed to the
// packer in order; never more than the window ahead of it.
TEST_F(ComingFilesTest, ContentsComeInOrderWithinTheFileWindowEachFileOpenedOnce) {
  MakeFiles(300, 100);
  OpenWatch watch(folder_);
  ComingFiles ahead(dir_, names_.size(), NameAt(), Contents(8, 1 << 20, 3));
  ASSERT_TRUE(ahead.reads_contents());
  ASSERT_TRUE(watch.WaitFor(names_[7]));
  watch.Drain();
  EXPECT_EQ(HighestOpened(watch), 7) << "files 0 … 7: the packer's and seven more";

  for (int i = 0; i < 100; ++i) {
    const auto content = ahead.Take(static_cast<std::size_t>(i));
    ASSERT_TRUE(content.has_value()) << names_[i];
    EXPECT_EQ(*content, ContentOf(i, 100)) << names_[i];
  }
  // The packer is on file 99: the window reaches to file 106, and the
  // readers fill it a quarter (two files) at a time.
  ASSERT_TRUE(watch.WaitFor(names_[105]));
  watch.Drain();
  EXPECT_GE(HighestOpened(watch), 105);
  EXPECT_LE(HighestOpened(watch), 106);
  for (int i = 0; i <= 105; ++i) EXPECT_EQ(watch.Opens(names_[i]), 1) << names_[i];
}

// Watched by their reads: a reader opens a file before it knows its size,
// and waits for room with it open. With one reader the files come strictly
// in turn; with several, any of the coming files may take the room first,
// but never more than fits.
TEST_F(ComingFilesTest, ContentsStayWithinTheByteWindow) {
  MakeFiles(40, 4096);
  // Three files of 4,096 bytes and the byte more each is read with.
  const std::size_t room = std::size_t{3} * 4097;
  {
    SCOPED_TRACE("one reader");
    OpenWatch watch(folder_, IN_ACCESS);
    ComingFiles ahead(dir_, names_.size(), NameAt(), Contents(100, room, 1));
    ASSERT_TRUE(watch.WaitFor(3));
    watch.Drain();
    EXPECT_EQ(OpenedAmong(watch, 0, 39), 3);
    EXPECT_EQ(HighestOpened(watch), 2);
    EXPECT_EQ(ahead.Take(0), ContentOf(0, 4096));
    watch.Drain();
    EXPECT_EQ(HighestOpened(watch), 2) << "the packer still holds file 0";
    EXPECT_EQ(ahead.Take(1), ContentOf(1, 4096));  // file 0 is done: one more may come
    ASSERT_TRUE(watch.WaitFor(4));
    watch.Drain();
    EXPECT_EQ(OpenedAmong(watch, 0, 39), 4);
    EXPECT_EQ(HighestOpened(watch), 3);
  }
  {
    SCOPED_TRACE("four readers");
    OpenWatch watch(folder_, IN_ACCESS);
    ComingFiles ahead(dir_, names_.size(), NameAt(), Contents(100, room, 4));
    ASSERT_TRUE(watch.WaitFor(3));
    watch.Drain();
    EXPECT_EQ(OpenedAmong(watch, 0, 39), 3);
    for (int i = 0; i < 40; ++i) {
      EXPECT_EQ(ahead.Take(static_cast<std::size_t>(i)), ContentOf(i, 4096)) << names_[i];
    }
  }
}

// The file the packer waits for is read even where it alone is larger than
// the byte window.
TEST_F(ComingFilesTest, TheFileThePackerWaitsForIsReadWhateverItsSize) {
  MakeFiles(3, 30000);
  ComingFiles ahead(dir_, names_.size(), NameAt(), Contents(10, 1000, 2));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ahead.Take(static_cast<std::size_t>(i)), ContentOf(i, 30000));
}

// A file that cannot be read ahead, or not trusted, at position k is left to
// the packer (none), and every other file still comes, in order.
TEST_F(ComingFilesTest, AFileThatCannotBeReadAheadIsLeftToThePacker) {
  struct Case {
    const char* title;
    std::function<void(const std::string& path)> make;
  };
  const Case cases[] = {
      {"gone since the listing", [](const std::string& path) { ::unlink(path.c_str()); }},
      {"a folder",
       [](const std::string& path) {
         ::unlink(path.c_str());
         ::mkdir(path.c_str(), 0755);
       }},
      {"a FIFO",
       [](const std::string& path) {
         ::unlink(path.c_str());
         ::mkfifo(path.c_str(), 0644);
       }},
      {"a link",
       [this](const std::string& path) {
         ::unlink(path.c_str());
         WriteFile(tmp_ / "ziel", "Ziel");
         ::symlink("../ziel", path.c_str());
       }},
      {"a file with a second name",
       [this](const std::string& path) { ::link(path.c_str(), (tmp_ / "zweitname").c_str()); }},
      {"larger than the largest read ahead",
       [](const std::string& path) { WriteFile(path, std::string(64 * 1024 + 1, 'x')); }},
  };
  MakeFiles(40, 100);
  for (const auto& c : cases) {
    for (const int k : {0, 1, 20, 39}) {
      SCOPED_TRACE(std::string(c.title) + " at " + std::to_string(k));
      std::filesystem::remove_all(folder_);
      std::filesystem::remove(tmp_ / "zweitname");
      tmp_.MakeFolder("quelle");
      for (int i = 0; i < 40; ++i) WriteFile(folder_ + "/" + names_[i], ContentOf(i, 100));
      c.make(folder_ + "/" + names_[k]);
      const Directory dir = Directory::Open(folder_);
      ComingFiles ahead(dir, names_.size(), NameAt(), Contents(8, 1 << 20, 3));
      for (int i = 0; i < 40; ++i) {
        const auto content = ahead.Take(static_cast<std::size_t>(i));
        if (i == k) {
          EXPECT_EQ(content, std::nullopt);
        } else {
          EXPECT_EQ(content, ContentOf(i, 100)) << names_[i];
        }
      }
    }
  }
}

// A reader caught in the middle of its work (its open held by the gate) is
// waited for: by the packer that takes its file, and by the destructor.
TEST_F(ComingFilesTest, ThePackerAndTheDestructorWaitForAReaderInTheMiddleOfItsWork) {
  MakeFiles(100, 100);
  std::string why_not;
  auto gate = testing::OpenGate::Close(folder_, why_not);
  if (!gate) GTEST_SKIP() << why_not;
  const int fds = OpenDescriptors();
  const int threads = Threads();
  auto ahead =
      std::make_unique<ComingFiles>(dir_, names_.size(), NameAt(), Contents(8, 1 << 20, 2));
  ASSERT_EQ(gate->AwaitHeld(2), 2U) << "both readers are held in their opens";
  std::vector<std::string> held = gate->held();
  std::sort(held.begin(), held.end());
  EXPECT_EQ(held, (std::vector<std::string>{names_[0], names_[1]}));

  auto taken = std::async(std::launch::async, [&] { return ahead->Take(0); });
  EXPECT_EQ(taken.wait_for(100ms), std::future_status::timeout) << "file 0 is not read yet";
  ASSERT_TRUE(gate->Allow(names_[0]));
  EXPECT_EQ(taken.get(), ContentOf(0, 100));
  // The reader of file 0 goes on to file 2 and is held there.
  ASSERT_EQ(gate->AwaitHeld(2), 2U);

  auto gone = std::async(std::launch::async, [&] { ahead.reset(); });
  EXPECT_EQ(gone.wait_for(100ms), std::future_status::timeout)
      << "the destructor returned while its readers were still at work";
  gate->Open();
  gone.get();
  EXPECT_EQ(OpenDescriptors(), fds);
  EXPECT_TRUE(ThreadsSettleAt(threads));
}

TEST_F(ComingFilesTest, TheDestructorEndsReadersThatWaitForRoom) {
  MakeFiles(100, 100);
  const int threads = Threads();
  for (const bool contents : {false, true}) {
    SCOPED_TRACE(contents ? "contents" : "hints only");
    OpenWatch watch(folder_);
    {
      ComingFiles ahead(dir_, names_.size(), NameAt(),
                        contents ? Contents(4, 1 << 20, 3) : Hints(4, 1LL << 30, 3, kAtOnce));
      ASSERT_TRUE(watch.WaitFor(names_[contents ? 3 : 4]));
    }
    EXPECT_TRUE(ThreadsSettleAt(threads));
  }
}

// Where the system refuses every reader thread the packer reads each file
// itself; where it allows one, that one reads them all.
TEST_F(ComingFilesTest, ReadersThatCannotBeStartedLeaveTheFilesToThePacker) {
  MakeFiles(50, 100);
  for (const unsigned allowed : {0U, 1U}) {
    SCOPED_TRACE(std::to_string(allowed) + " threads allowed");
    std::string why_not;
    const auto failure = testing::WithThreadLimit(
        allowed,
        [&]() -> std::string {
          ComingFiles ahead(dir_, names_.size(), NameAt(), Contents(8, 1 << 20, 4));
          if (ahead.readers() != allowed) {
            return "readers started: " + std::to_string(ahead.readers());
          }
          for (int i = 0; i < 50; ++i) {
            const auto content = ahead.Take(static_cast<std::size_t>(i));
            const std::string expected = ContentOf(i, 100);
            if (allowed == 0 ? content.has_value() : content != std::string_view(expected)) {
              return "file " + std::to_string(i) + " came wrong";
            }
          }
          return "";
        },
        why_not);
    if (!failure) GTEST_SKIP() << why_not;
    EXPECT_EQ(*failure, "");
  }
}

// Packing with the readers running: the packer is slowed down by its caller,
// as a window is, so that the readers start, as they do on a cold disk.
class PackWithReadAheadTest : public ComingFilesTest {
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
