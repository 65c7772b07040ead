// SPDX-License-Identifier: GPL-3.0-or-later
// Packing reads the coming small files on reader threads and trusts those
// bytes at a file's turn only while nothing can have changed the file since.
// Each test changes one file right before its turn, long after the readers
// have read it, in a way a watch on the packed folder does not report, and
// checks that the archive holds what the file held at its turn, as a packer
// that read one file after the other would have it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "archive/pack.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using namespace std::chrono_literals;
using testing::Entry;
using testing::Int32;
using testing::ReadFile;
using testing::WriteFile;

constexpr int kFiles = 400;
constexpr std::size_t kSize = 100;
// The file changed is about this far into the packing order: well inside
// the window the readers fill at once.
constexpr int kChangedTurn = 60;

std::string Old(int file) { return std::string(kSize, static_cast<char>('a' + file % 26)); }
std::string New() { return std::string(kSize, 'N'); }

class ContentReadAheadTest : public testing::EngineTest {
 protected:
  std::string elsewhere_ = tmp_.MakeFolder("anderswo");

  // kFiles files in `folder`; returns the one whose turn is kChangedTurn.
  std::string MakeFiles(const std::string& folder) {
    for (int f = 0; f < kFiles; ++f) WriteFile(folder + "/datei" + std::to_string(f), Old(f));
    return OrderOf(folder)[kChangedTurn - 1];
  }
  static Names OrderOf(const std::string& folder) {
    Names names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }
  // What every file of `folder` holds now, through its links.
  static std::map<std::string, std::string> Contents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& name : OrderOf(folder)) contents[name] = ReadFile(folder + "/" + name);
    return contents;
  }
  // The archive a packer gives that reads each file at its turn, when the
  // files held `before` until the turn `changed_turn` and what they hold
  // now from then on.
  static std::string SequentialArchive(const std::string& folder,
                                       const std::map<std::string, std::string>& before,
                                       int changed_turn) {
    const Names order = OrderOf(folder);
    std::string bytes = Int32(static_cast<std::int32_t>(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
      const bool after = static_cast<int>(i) + 1 >= changed_turn;
      bytes += Entry(order[i], after ? ReadFile(folder + "/" + order[i]) : before.at(order[i]));
    }
    return bytes;
  }
  // `archive` is the one a sequential packer gives, `expected`, and in it
  // `name` holds the new bytes; shown without the whole archive.
  static void ExpectSequential(const std::string& archive, const std::string& expected,
                               const std::string& name) {
    EXPECT_NE(archive.find(Entry(name, New())), std::string::npos)
        << "the entry of " << name << " holds older bytes than the file had at its turn";
    EXPECT_TRUE(archive == expected) << "the archive differs from one packed file by file";
  }
  // The turn of `name` in `folder`, from 1.
  static int TurnOf(const std::string& folder, const std::string& name) {
    const Names order = OrderOf(folder);
    return static_cast<int>(std::find(order.begin(), order.end(), name) - order.begin()) + 1;
  }
  // A progress that lets the readers run far ahead at the first file, then
  // calls `change` once the file before `turn` is packed.
  static void ChangeBeforeTurn(testing::RecordingProgress& progress, int turn,
                               std::function<void()> change) {
    progress.on_yield = [&progress, turn, change = std::move(change)] {
      if (progress.yields == 1) std::this_thread::sleep_for(50ms);
      if (progress.yields == turn - 1) change();
    };
  }
};

TEST_F(ContentReadAheadTest, AFileChangedWhereTheFolderSeesNothingIsPackedAsItIsAtItsTurn) {
  struct Case {
    const char* title;
    // Makes `name` in the source what the case needs, before the run.
    std::function<void(const std::string& name)> arrange;
    // The change before its turn.
    std::function<void(const std::string& name)> change;
  };
  const std::string target = elsewhere_ + "/ziel";
  const std::string second = elsewhere_ + "/zweitname";
  const Case cases[] = {
      {"a link whose target is rewritten",
       [&](const std::string& name) {
         WriteFile(target, Old(1));
         ::unlink((source_ + "/" + name).c_str());
         ASSERT_EQ(::symlink("../anderswo/ziel", (source_ + "/" + name).c_str()), 0);
       },
       [&](const std::string&) { WriteFile(target, New()); }},
      {"a link through a link that is pointed at another file",
       [&](const std::string& name) {
         WriteFile(elsewhere_ + "/eins", Old(1));
         WriteFile(elsewhere_ + "/zwei", New());
         ASSERT_EQ(::symlink("eins", (elsewhere_ + "/zwischen").c_str()), 0);
         ::unlink((source_ + "/" + name).c_str());
         ASSERT_EQ(::symlink("../anderswo/zwischen", (source_ + "/" + name).c_str()), 0);
       },
       [&](const std::string&) {
         ASSERT_EQ(::symlink("zwei", (elsewhere_ + "/neu").c_str()), 0);
         ASSERT_EQ(::rename((elsewhere_ + "/neu").c_str(), (elsewhere_ + "/zwischen").c_str()), 0);
       }},
      {"a file with a second name elsewhere, rewritten through it",
       [&](const std::string& name) {
         ASSERT_EQ(::link((source_ + "/" + name).c_str(), second.c_str()), 0);
       },
       [&](const std::string&) { WriteFile(second, New()); }},
      {"a file with a second name in the folder, rewritten through it",
       [&](const std::string& name) {
         ASSERT_EQ(::link((source_ + "/" + name).c_str(), (source_ + "/zweitname").c_str()), 0);
       },
       [&](const std::string&) { WriteFile(source_ + "/zweitname", New()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::filesystem::remove_all(source_);
    std::filesystem::remove_all(elsewhere_);
    tmp_.MakeFolder("quelle");
    tmp_.MakeFolder("anderswo");
    ::unlink(archive_.c_str());
    const std::string name = MakeFiles(source_);
    c.arrange(name);
    const int turn = TurnOf(source_, name);
    ASSERT_GT(turn, 2);
    const auto before = Contents(source_);
    progress_ = testing::RecordingProgress();
    ChangeBeforeTurn(progress_, turn, [&] { c.change(name); });
    ASSERT_EQ(PackError(), "");
    EXPECT_EQ(ReadFile(source_ + "/" + name), New());
    ExpectSequential(ReadFile(archive_), SequentialArchive(source_, before, turn), name);
  }
}

// A file of the folder that is a mount point shows another file system's
// file (here the same file system's, bound from elsewhere), which may change
// through its place there.
TEST_F(ContentReadAheadTest, AFileMountedOverItsNameIsPackedAsItIsAtItsTurn) {
  const std::string name = MakeFiles(source_);
  const std::string bound = elsewhere_ + "/gebunden";
  WriteFile(bound, Old(1));
  const std::string file = source_ + "/" + name;
  // In a mount namespace of this test process's own, so that nothing else
  // sees the mount, and it goes with the process.
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(bound.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "no mount namespace of its own here: " << std::strerror(errno);
  }
  // Gone before the folders are removed.
  const std::unique_ptr<const std::string, void (*)(const std::string*)> unmount(
      &file, [](const std::string* path) { ::umount2(path->c_str(), MNT_DETACH); });
  const int turn = TurnOf(source_, name);
  const auto before = Contents(source_);
  ChangeBeforeTurn(progress_, turn, [&] { WriteFile(bound, New()); });
  ASSERT_EQ(PackError(), "");
  ExpectSequential(ReadFile(archive_), SequentialArchive(source_, before, turn), name);
}

// Where no inotify instance can be had, nothing tells a change: a rewrite
// may keep the size, and on file systems with whole seconds the times too.
// Here the rewrite goes through a shared mapping whose page is already
// writable, which leaves even fine-grained times as they were: a look at
// size and times at the file's turn cannot see it, only a read at its turn.
// The instances are used up for a user of this test's own, in a child
// process that then packs as that user.
TEST_F(ContentReadAheadTest, WithoutAWatchEveryFileIsReadAtItsTurn) {
  std::string why_not;
  const auto other = testing::OtherUser::Find(why_not);
  if (!other) GTEST_SKIP() << why_not;
  std::ifstream limit_file("/proc/sys/fs/inotify/max_user_instances");
  long instances = 0;
  if (!(limit_file >> instances) || instances > 16384) {
    GTEST_SKIP() << "the inotify instances of a user cannot be used up here: " << instances;
  }
  // A user id nobody else runs as: its instances are this test's alone.
  const unsigned user = 2000000000U + static_cast<unsigned>(::getpid() % 1000000);
  const std::string work = *other / "arbeit";
  const std::string source = work + "/quelle";
  const std::string archive = work + "/archiv.dat";
  ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(source.c_str(), 0755), 0);
  const std::string name = MakeFiles(source);
  const std::string file = source + "/" + name;
  for (const std::string& path : {work, source}) ASSERT_EQ(::chown(path.c_str(), user, user), 0);
  for (const auto& n : OrderOf(source)) {
    ASSERT_EQ(::chown((source + "/" + n).c_str(), user, user), 0);
  }
  const int turn = TurnOf(source, name);
  constexpr int kNoInstancesLeft = 3;

  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlim_t descriptors = static_cast<rlim_t>(instances) + 256;
    const rlimit open_files{descriptors, descriptors};
    if (::setrlimit(RLIMIT_NOFILE, &open_files) != 0 || ::setgid(user) != 0 ||
        ::setuid(user) != 0) {
      ::_exit(2);
    }
    long made = 0;
    while (::inotify_init1(IN_CLOEXEC) >= 0) ++made;
    if (errno != EMFILE || made > instances) ::_exit(kNoInstancesLeft);
    // The first write through the mapping makes its page writable (and sets
    // the file's times); the second, before the file's turn, changes the
    // bytes and nothing else.
    const int fd = ::open(file.c_str(), O_RDWR);
    void* mapped = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (fd < 0 || mapped == MAP_FAILED) ::_exit(2);
    auto* bytes = static_cast<char*>(mapped);
    bytes[0] = 'M';
    testing::RecordingProgress progress;
    ChangeBeforeTurn(progress, turn, [bytes] { New().copy(bytes, kSize); });
    try {
      SaveFilesToArchiv(source, archive, "*.*", progress);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoInstancesLeft) GTEST_SKIP() << "the instances were not used up";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(file), New());
  // Only the file changed differs from what the folder holds now.
  ExpectSequential(ReadFile(archive), SequentialArchive(source, Contents(source), turn), name);
}

}  // namespace
}  // namespace ordnerpack
