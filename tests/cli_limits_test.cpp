// SPDX-License-Identifier: GPL-3.0-or-later
// The real ordnerpack-cli where the system holds it back: a writer that
// goes quiet while a stop signal comes, a low limit of open files, threads
// the system refuses. Every run is a child process with default signal
// dispositions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using namespace std::chrono_literals;
using testing::ArchiveBytes;
using testing::ChildEnd;
using testing::ChildOptions;
using testing::Exists;
using testing::FolderNames;
using testing::ReadFile;
using testing::WriteFile;
using Names = std::vector<std::string>;
using Entries = std::vector<std::pair<std::string, std::string>>;

using CliLimitsTest = testing::CliFixture;

// The writing end of `fifo` once a reader has opened it; -1 after a few
// seconds without one.
int OpenFifoWriter(const std::string& fifo) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, 0);
      return fd;
    }
    std::this_thread::sleep_for(2ms);
  }
  return -1;
}

// How the child ended, if it did within `limit`.
std::optional<ChildEnd> EndWithin(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ChildEnd end;
      if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
      return end;
    }
    std::this_thread::sleep_for(5ms);
  }
  return std::nullopt;
}

// An archive whose first entry has come while the rest is still awaited:
// the run has written the first file and waits for the writer, which says
// nothing more. A stop signal then ends the run at once, as a stop: no
// message, the signal's own status, no file of the entry it waited for.
TEST_F(CliLimitsTest, AStopSignalEndsAWaitForAQuietWriter) {
  const std::string fifo = tmp_ / "rohr";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string whole = ArchiveBytes({{"eins.txt", "erste Datei"}, {"zwei.txt", "zweite"}});
  const std::string first_part = whole.substr(0, whole.size() - 3);
  struct Case {
    const char* title;
    std::vector<std::string> args;  // "-" reads the FIFO as standard input
    int signal;
  };
  const Case cases[] = {
      {"unpack from the FIFO, Ctrl-C", {"unpack", fifo, dest_}, SIGINT},
      {"unpack from the FIFO, SIGTERM", {"unpack", fifo, dest_}, SIGTERM},
      {"unpack from the FIFO, SIGHUP", {"unpack", fifo, dest_}, SIGHUP},
      {"unpack from standard input, Ctrl-C", {"unpack", "-", dest_}, SIGINT},
      {"unpack from standard input, SIGTERM", {"unpack", "-", dest_}, SIGTERM},
      {"unpack from standard input, SIGHUP", {"unpack", "-", dest_}, SIGHUP},
      {"list from standard input, SIGTERM", {"list", "-"}, SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::filesystem::remove_all(dest_);
    tmp_.MakeFolder("ziel");
    ChildOptions options = Streams();
    if (c.args[1] == "-") options.stdin_path = fifo;
    const pid_t pid = testing::StartChild(Argv(c.args), options);
    const int writer = OpenFifoWriter(fifo);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, first_part.data(), first_part.size()),
              static_cast<ssize_t>(first_part.size()));
    // Once the pipe is empty the run has read all it was given; a little
    // later it waits for more.
    int unread = 1;
    for (int i = 0; i < 2000 && ::ioctl(writer, FIONREAD, &unread) == 0 && unread > 0; ++i) {
      std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(200ms);
    ::kill(pid, c.signal);
    const auto end = EndWithin(pid, 5s);
    ::close(writer);  // lets a run that ignored the signal end
    const ChildEnd ended = end ? *end : testing::WaitChild(pid);
    EXPECT_TRUE(end.has_value()) << "the run went on waiting after the signal";
    EXPECT_EQ(ended.signal, c.signal) << "exit status " << ended.exit_code;
    EXPECT_EQ(ReadFile(io_ / "err"), "");
    if (c.args[0] == "unpack") {
      EXPECT_EQ(FolderNames(dest_), Names{"eins.txt"});
    }
  }
}

// A writer that ends early still leaves an archive that ends early.
TEST_F(CliLimitsTest, AWriterThatEndsEarlyLeavesADamagedArchive) {
  const std::string fifo = tmp_ / "rohr";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string whole = ArchiveBytes({{"eins.txt", "erste Datei"}, {"zwei.txt", "zweite"}});
  const std::string part = whole.substr(0, whole.size() - 3);
  ChildOptions options = Streams();
  options.stdin_path = fifo;
  const pid_t pid = testing::StartChild(Argv({"unpack", "-", dest_}), options);
  const int writer = OpenFifoWriter(fifo);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, part.data(), part.size()), static_cast<ssize_t>(part.size()));
  ::close(writer);
  EXPECT_EQ(testing::WaitChild(pid).exit_code, 1);
  EXPECT_EQ(ReadFile(io_ / "err"),
            "ordnerpack-cli: Das Archiv »(Standardeingabe)« ist beschädigt: Die Datei endet "
            "vorzeitig.\n");
  EXPECT_EQ(FolderNames(dest_), Names{"eins.txt"});
}

// Small files and large ones (copied in blocks), a folder's worth.
Entries SomeFiles() {
  Entries files;
  for (int i = 0; i < 300; ++i) files.emplace_back("d" + std::to_string(i), std::to_string(i));
  files.emplace_back("gross1", std::string(300000, 'g'));
  files.emplace_back("gross2", std::string(200000, 'h'));
  return files;
}

void WriteFiles(const std::string& folder, const Entries& files) {
  for (const auto& [name, content] : files) WriteFile(folder + "/" + name, content);
}

// The archive of `folder` as the format defines it: its files in the order
// the folder lists them.
std::string ArchiveOf(const std::string& folder) {
  Entries entries;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    entries.emplace_back(name, ReadFile(folder + "/" + name));
  }
  return ArchiveBytes(entries);
}

void ExpectFiles(const std::string& folder, const Entries& files) {
  EXPECT_EQ(FolderNames(folder).size(), files.size());
  for (const auto& [name, content] : files) {
    if (!Exists(folder + "/" + name) || ReadFile(folder + "/" + name) != content) {
      ADD_FAILURE() << name << " is missing or not the file packed";
      return;
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST_F(CliLimitsTest, PackAndUnpackWorkUnderALowOpenFileLimit) {
#ifdef __SANITIZE_ADDRESS__
  // UndefinedBehaviorSanitizer looks at an object's class through a pipe of
  // its own, for which these limits leave no descriptors, and then takes
  // the object for a broken one.
  GTEST_SKIP() << "cannot run here: a sanitizer build needs descriptors of its own beyond "
                  "these limits";
#endif
  const Entries files = SomeFiles();
  WriteFiles(source_, files);
  const std::string expected = ArchiveOf(source_);
  // No helper thread at 8, one or two at 9 and 10. (Higher limits give
  // more threads, whose ends take descriptors of a sanitizer build's own.
  // Its first check of an object's type takes two more, for a pipe: at 8
  // there is no room for them, and at 10 none while the helper holds its
  // file, so a sanitizer build is held to 9.)
  const std::vector<unsigned long> limits =
      kSanitized ? std::vector<unsigned long>{9} : std::vector<unsigned long>{8, 9, 10};
  for (const unsigned long limit : limits) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    ChildOptions options;
    options.open_files_limit = limit;
    ::unlink(archive_.c_str());
    const auto pack = Cli({"-q", "pack", source_, archive_}, options);
    EXPECT_EQ(pack.end.exit_code, 0) << pack.err;
    EXPECT_TRUE(ReadFile(archive_) == expected) << "not the archive of the folder";
    // Into an empty folder, then over the files written there.
    std::filesystem::remove_all(dest_);
    tmp_.MakeFolder("ziel");
    for (const char* round : {"new files", "replaced files"}) {
      SCOPED_TRACE(round);
      const auto unpack = Cli({"-q", "unpack", archive_, dest_}, options);
      EXPECT_EQ(unpack.end.exit_code, 0) << unpack.err;
      ExpectFiles(dest_, files);
    }
  }
}

// With no file in flight each is named before the next is made: a failure
// at one entry still leaves the files before it, and nothing after it.
TEST_F(CliLimitsTest, AFailureUnderTheLowestOpenFileLimitKeepsTheFilesBeforeIt) {
  Entries entries;
  for (int i = 1; i <= 40; ++i) entries.emplace_back("e" + std::to_string(i), std::to_string(i));
  WriteFile(archive_, ArchiveBytes(entries));
  ASSERT_EQ(::mkdir((dest_ + "/e25").c_str(), 0755), 0);
  ChildOptions options;
  options.open_files_limit = 8;
  const auto run = Cli({"-q", "unpack", archive_, dest_}, options);
  EXPECT_EQ(run.end.exit_code, 1);
  EXPECT_EQ(run.err, "ordnerpack-cli: Die Datei »" + dest_ +
                         "/e25« kann nicht angelegt werden: Es gibt dort bereits einen Ordner "
                         "dieses Namens.\n");
  Names before;
  for (int i = 1; i <= 25; ++i) before.push_back("e" + std::to_string(i));
  std::sort(before.begin(), before.end());
  EXPECT_EQ(FolderNames(dest_), before);
}

// RLIMIT_NPROC counts the threads of a user; root is not held to it, so the
// runs are those of a user of this test's own, whom nothing else on the host
// runs as. With a limit of 1 no thread can be started at all, with 3 a few.
TEST_F(CliLimitsTest, ARunWorksWhereTheSystemRefusesThreads) {
  std::string why_not;
  const auto other = testing::OtherUser::Find(why_not);
  if (!other) GTEST_SKIP() << why_not;
  const unsigned user = 2000000000U + static_cast<unsigned>(::getpid() % 1000000);
  ASSERT_EQ(::getpwuid(user), nullptr) << "user " << user << " exists";
  const std::string work = *other / "arbeit";
  const std::string source = work + "/quelle";
  const std::string archive = work + "/archiv.dat";
  const std::string dest = work + "/ziel";
  for (const auto& folder : {work, source, dest}) {
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chown(folder.c_str(), user, user), 0);
  }
  const Entries files = SomeFiles();
  WriteFiles(source, files);
  const std::string expected = ArchiveOf(source);
  const std::string cli = other->Reachable(ORDNERPACK_CLI);
  // LeakSanitizer, in a build that has it, needs a thread of its own at the
  // end of the run.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  ::setenv("ASAN_OPTIONS", (std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0").c_str(),
           1);
  for (const unsigned long limit : {1UL, 3UL}) {
    SCOPED_TRACE("RLIMIT_NPROC " + std::to_string(limit));
    ChildOptions options = Streams();
    options.user = user;
    options.process_limit = limit;
    ::unlink(archive.c_str());
    ChildEnd end = testing::WaitChild(testing::StartChild({cli, "pack", source, archive}, options));
    EXPECT_EQ(end.exit_code, 0) << ReadFile(io_ / "err");
    EXPECT_TRUE(ReadFile(archive) == expected) << "not the archive of the folder";
    std::filesystem::remove_all(dest);
    ASSERT_EQ(::mkdir(dest.c_str(), 0755), 0);
    ASSERT_EQ(::chown(dest.c_str(), user, user), 0);
    end = testing::WaitChild(testing::StartChild({cli, "unpack", archive, dest}, options));
    EXPECT_EQ(end.exit_code, 0) << ReadFile(io_ / "err");
    EXPECT_EQ(ReadFile(io_ / "out"), "302 Dateien nach " + dest + " extrahiert!\n");
    ExpectFiles(dest, files);
  }
}

}  // namespace
}  // namespace ordnerpack
