// SPDX-License-Identifier: GPL-3.0-or-later
// The real ordnerpack-cli at its edges: what sits at the archive path,
// signals and file size limits, output that cannot be written, names that
// would reach the terminal raw. Every run is a child process with default
// signal dispositions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "tests/support/child.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/other_user.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::ChildEnd;
using testing::ChildOptions;
using testing::CliRun;
using testing::Exists;
using testing::FolderNames;
using testing::MakeSocketFile;
using testing::ReadFile;
using testing::WriteFile;
using Names = std::vector<std::string>;

using CliEdgesTest = testing::CliFixture;

// Names the packer or unpacker leaves behind when it does not clean up.
Names Debris(const std::string& folder) {
  // An empty result means that nothing was left behind. AwaitHiddenFile also uses this list, there
  // to catch a temporary file while it exists.
  Names hidden;
  for (const auto& name : FolderNames(folder)) {
    if (name.rfind(".ordnerpack-", 0) == 0) hidden.push_back(name);
  }
  return hidden;
}

// Uses lstat, so a link counts as a link and not as what it points to. A path that does not exist
// is of no kind and gives false.
bool IsKind(const std::string& path, mode_t kind) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

TEST_F(CliEdgesTest, AnEmptyOperandIsAWrongCallNotTheRootFolder) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}}));
  // The first line says what is wrong; the usage lines follow.
  const std::string empty_folder =
      "ordnerpack-cli: Das Argument ORDNER ist leer; ein leerer Pfad wird nicht als Wurzelordner "
      "»/« genommen.\nordnerpack-cli: Aufruf: ";
  // Ends in the middle of the usage line. The check compares only as many characters as stand
  // here, so the wording of the usage can change without touching this test.
  const std::string empty_archive =
      "ordnerpack-cli: Das Argument ARCHIV ist leer; ein leerer Pfad wird nicht als Wurzelordner "
      "»/« genommen.\nordnerpack-cli: Aufruf: ";
  // The masks and the missing archive keep a faulty build from touching "/".
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"pack", "-m", "ordnerpack-passt-nie-*", "", archive_}, empty_folder},
      {{"pack", source_, ""}, empty_archive},
      {{"unpack", tmp_ / "fehlt.dat", ""}, empty_folder},
      {{"unpack", "", dest_}, empty_archive},
      {{"list", ""}, empty_archive},
  };
  for (const auto& [args, err] : cases) {
    // Shows the last two arguments, the empty one made visible by the quotes. Every case has at
    // least two arguments, so size() - 2 cannot wrap.
    SCOPED_TRACE(args[0] + " " + args[args.size() - 2] + " »" + args.back() + "«");
    const CliRun run = Cli(args);
    EXPECT_EQ(run.end.exit_code, 2);
    EXPECT_EQ(run.err.substr(0, err.size()), err);
    EXPECT_EQ(run.out, "");
  }
  // The calls that were refused must have left the existing archive and the destination folder as
  // they were.
  EXPECT_EQ(ReadFile(archive_), ArchiveBytes({{"a.txt", "abc"}}));
  EXPECT_EQ(FolderNames(dest_), Names{});
}

// Each case prepares what sits at the path, packs onto it, compares the error and then looks at
// what the path has become.
TEST_F(CliEdgesTest, WhatSitsAtTheArchivePathDecidesHowThePackWrites) {
  WriteFile(source_ + "/a.txt", "abc");
  const std::string packed = ArchiveBytes({{"a.txt", "abc"}});
  struct Case {
    const char* title;
    // Called just before the case's own run and not while the table is built, so the cases do not
    // disturb each other's files.
    std::function<std::string()> prepare;  // returns the archive path
    int exit_code;
    // Empty for the cases that succeed, which must print nothing.
    std::string error;  // the whole stderr, with the path for %s
    // Receives the path that `prepare` returned, after the run and before the path is removed.
    std::function<void(const std::string&)> check;
  };
  // A folder apart from tmp_, so that the link and its target lie in different folders and
  // leftovers beside the target can be told from those beside the link.
  const std::string other = tmp_.MakeFolder("anderswo");
  const Case cases[] = {
      {"a link to an archive: its target is replaced, the link stays",
       [&] {
         WriteFile(other + "/echt.dat", "altes Archiv");
         std::filesystem::create_symlink(other + "/echt.dat", tmp_ / "verweis.dat");
         return tmp_ / "verweis.dat";
       },
       0, "",
       [&](const std::string& path) {
         EXPECT_TRUE(IsKind(path, S_IFLNK));
         EXPECT_EQ(ReadFile(other + "/echt.dat"), packed);
         // The loop looks for leftovers only in tmp_ itself, so the target's folder needs a check
         // of its own.
         EXPECT_EQ(Debris(other), Names{});
       }},
      {"a dangling link creates its target",
       [&] {
         // A relative target is resolved from the folder of the link, not from the working folder
         // of the run. The new file must therefore appear in tmp_.
         std::filesystem::create_symlink("neu.dat", tmp_ / "verweis.dat");
         return tmp_ / "verweis.dat";
       },
       0, "",
       [&](const std::string& path) {
         EXPECT_TRUE(IsKind(path, S_IFLNK));
         EXPECT_EQ(ReadFile(tmp_ / "neu.dat"), packed);
       }},
      {"a character device is written in place", [] { return std::string("/dev/null"); }, 0, "",
       [](const std::string& path) { EXPECT_TRUE(IsKind(path, S_IFCHR)); }},
      {"a folder is refused", [&] { return tmp_.MakeFolder("ordner.dat"); }, 1,
       "ordnerpack-cli: Die Archivdatei »%s« kann nicht angelegt werden: Es gibt dort bereits "
       "einen Ordner dieses Namens.\n",
       [](const std::string& path) { EXPECT_TRUE(IsKind(path, S_IFDIR)); }},
      {"a read-only file is refused",
       [&] {
         // Mode 0444 stops neither root nor a rename over the file, which needs rights only to the
         // folder. The refusal thus depends on the program looking at the mode.
         WriteFile(archive_, "geschützt");
         ::chmod(archive_.c_str(), 0444);
         return archive_;
       },
       1,
       "ordnerpack-cli: Die Archivdatei »%s« ist schreibgeschützt und kann nicht ersetzt "
       "werden.\n",
       [&](const std::string& path) { EXPECT_EQ(ReadFile(path), "geschützt"); }},
      {"a socket is refused",
       [&] {
         std::string path = tmp_ / "sock.dat";
         MakeSocketFile(path);
         return path;
       },
       1,
       "ordnerpack-cli: Die Archivdatei »%s« ist ein Socket; dorthin wird kein Archiv "
       "geschrieben.\n",
       [](const std::string& path) { EXPECT_TRUE(IsKind(path, S_IFSOCK)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string path = c.prepare();
    const CliRun run = Cli({"-q", "pack", source_, path});
    EXPECT_EQ(run.end.exit_code, c.exit_code);
    std::string error = c.error;
    // Puts the real path in for the placeholder, as most paths are known only after `prepare` has
    // run. An empty text has no placeholder and stays empty.
    if (const auto at = error.find("%s"); at != std::string::npos) error.replace(at, 2, path);
    EXPECT_EQ(run.err, error);
    c.check(path);
    EXPECT_EQ(Debris(tmp_.path()), Names{});
    // Makes room for the next case. For a link remove_all deletes the link and not its target, and
    // the prefix keeps it below tmp_.
    if (path.rfind(tmp_.path() + "/", 0) == 0) std::filesystem::remove_all(path);  // never /dev
    // The target that the dangling link created. In the other cases it does not exist, and remove
    // then returns false without throwing.
    std::filesystem::remove(tmp_ / "neu.dat");
  }
}

// Needs files of two owners, so it is skipped where no second user can be had. The expected rule
// is the one Linux applies with protected symlinks: in a sticky folder that everybody may write
// to, a link is followed only if it belongs to the caller or to the owner of the folder.
TEST_F(CliEdgesTest, ALinkInASharedFolderIsFollowedOnlyAsTheKernelWould) {
  std::string why_not;
  const auto nobody = testing::OtherUser::Find(why_not);
  if (!nobody) GTEST_SKIP() << why_not;
  // The other user may be unable to reach the built program where it lies, so the runs use the
  // path that this helper gives.
  const std::string cli = nobody->Reachable(ORDNERPACK_CLI);
  const std::string source = *nobody / "quelle";
  ASSERT_EQ(::mkdir(source.c_str(), 0755), 0);
  WriteFile(source + "/a.txt", "abc");
  // Sets the mode outright, because the umask may have taken the read right from the other user.
  ASSERT_EQ(::chmod((source + "/a.txt").c_str(), 0644), 0);
  const std::string packed = ArchiveBytes({{"a.txt", "abc"}});
  // The link's target: in a folder everybody may write to, without the sticky
  // bit, so that every caller could replace it.
  const std::string open = *nobody / "offen";
  // The umask is cut from the mode given to mkdir, so the chmod that follows is what really opens
  // the folder to everybody.
  ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  const std::string target = open + "/geheim.conf";
  const unsigned root = 0;
  struct Case {
    const char* title;
    // 01777 is sticky and writable for all. The two variations each drop one of these: 0777 has no
    // sticky bit, and 01755 lets only the owner write.
    mode_t folder_mode;
    unsigned folder_owner, link_owner, caller;
    // When false the link dangles, and following it would create the target.
    bool target_exists;
    bool followed;
  };
  const unsigned other = nobody->id();
  // In the first row the link belongs to `other`, while both caller and folder owner are root, so
  // it is refused. In the fifth row the folder belongs to `other` as well, so the same link is
  // followed although root is calling.
  const Case cases[] = {
      {"another's link in a shared folder", 01777, root, other, root, true, false},
      {"another's dangling link in a shared folder", 01777, root, other, root, false, false},
      {"the caller's own link", 01777, root, root, root, true, true},
      {"a link of the folder's owner", 01777, root, root, other, true, true},
      {"a link of the folder's owner, who is another", 01777, other, other, root, true, true},
      {"another's link in a folder without the sticky bit", 0777, root, other, root, true, true},
      {"another's link in a sticky folder only its owner may write", 01755, root, other, root, true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string shared = *nobody / "geteilt";
    std::filesystem::remove_all(shared);
    // Created closed and then given its owner and mode. The final mode comes from chmod, as mkdir
    // would subject it to the umask.
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.folder_mode), 0);
    // A target from the case before would turn the dangling link into a working one.
    std::filesystem::remove(target);
    if (c.target_exists) {
      WriteFile(target, "geheim");
      ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
      ASSERT_EQ(::chown(target.c_str(), c.caller, c.caller), 0);  // so it may take it over
    }
    const std::string link = shared + "/x.dat";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // lchown changes the owner of the link itself. chown would follow it and change the target, or
    // fail where the target is missing.
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    ChildOptions options = Streams();
    // Root needs no change of user, since the test process must already be root to give files away
    // with chown.
    if (c.caller != root) options.user = c.caller;
    const ChildEnd end =
        testing::WaitChild(testing::StartChild({cli, "-q", "pack", source, link}, options));
    const std::string err = ReadFile(io_ / "err");
    if (c.followed) {
      EXPECT_EQ(end.exit_code, 0) << err;
      EXPECT_EQ(ReadFile(target), packed);
    } else {
      EXPECT_EQ(end.exit_code, 1);
      EXPECT_EQ(err, "ordnerpack-cli: Der Verknüpfung »" + link +
                         "« wird nicht gefolgt: Sie gehört einem anderen Benutzer und liegt in "
                         "einem Ordner mit Sticky-Bit, in den alle schreiben dürfen.\n");
      if (c.target_exists) {
        EXPECT_EQ(ReadFile(target), "geheim");
      } else {
        // A refused dangling link must not leave even an empty target behind.
        EXPECT_FALSE(Exists(target));
      }
    }
    // The link must survive in both outcomes: following it means replacing the target and not the
    // link.
    EXPECT_TRUE(IsKind(link, S_IFLNK));
    // A temporary file could lie beside the target or beside the link, so both folders are
    // searched.
    EXPECT_EQ(Debris(open), Names{});
    EXPECT_EQ(Debris(shared), Names{});
  }
}

// A stream cannot be replaced by renaming a finished file over it. The FIFO must still be a FIFO
// afterwards, and the reader must have received the complete archive.
TEST_F(CliEdgesTest, AFifoAtTheArchivePathIsWrittenAsAStream) {
  WriteFile(source_ + "/a.txt", "abc");
  const std::string fifo = tmp_ / "rohr.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening the FIFO for reading blocks until the packer opens it for writing, so it happens in a
  // second thread. `received` may be read only after the join.
  std::thread reader([&] { received = ReadFile(fifo); });
  const CliRun run = Cli({"pack", source_, fifo});
  reader.join();
  EXPECT_EQ(run.end.exit_code, 0);
  EXPECT_EQ(received, ArchiveBytes({{"a.txt", "abc"}}));
  EXPECT_TRUE(IsKind(fifo, S_IFIFO));
  EXPECT_EQ(Debris(tmp_.path()), Names{});
}

// Writes `bytes` into the FIFO once a reader opens it; gives up after a few
// seconds without one, so that a run that never reads cannot hang the test.
void FeedFifo(const std::string& fifo, const std::string& bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int fd = -1;
  while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
    // With O_NONBLOCK, opening a FIFO for writing fails at once while nobody reads it, instead of
    // waiting. That lets the loop keep its deadline. Once it is open the flag is cleared again, so
    // that a full pipe makes write wait and not fail.
    fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (fd < 0) return;
  ::fcntl(fd, F_SETFL, 0);
  for (std::size_t done = 0; done < bytes.size();) {
    // A write to a pipe may take only part of the bytes, so the loop goes on from where the last
    // one ended.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // Ends quietly if the reader has gone: the caller judges the run by its status and output.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

TEST_F(CliEdgesTest, AFifoOrACharacterDeviceAsArchiveIsReadAsAStream) {
  const std::string bytes = ArchiveBytes({{"a.txt", "abc"}, {"b.txt", "xy"}});
  const std::string fifo = tmp_ / "rohr.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The run, while a second thread writes the archive into the FIFO.
  const auto feeding = [&](const std::vector<std::string>& args) {
    // Each run needs a new writer, since what one run has read from the FIFO is gone for the next.
    std::thread writer([&] { FeedFifo(fifo, bytes); });
    CliRun run = Cli(args);
    writer.join();
    return run;
  };
  const CliRun list = feeding({"list", fifo});
  EXPECT_EQ(list.end.exit_code, 0) << list.err;
  EXPECT_EQ(list.out, "3\ta.txt\n2\tb.txt\n");
  const CliRun unpack = feeding({"unpack", fifo, dest_});
  EXPECT_EQ(unpack.end.exit_code, 0) << unpack.err;
  EXPECT_EQ(unpack.out, "2 Dateien nach " + dest_ + " extrahiert!\n");
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "abc");
  EXPECT_EQ(ReadFile(dest_ + "/b.txt"), "xy");

  // Process substitution: a pipe named /dev/fd/N.
  WriteFile(archive_, bytes);
  // Empties the destination, so that the names found below can only come from this unpack.
  std::filesystem::remove_all(dest_);
  tmp_.MakeFolder("ziel");
  // std::system uses sh, which need not know the <( ) form, so bash is called by name. It replaces
  // the form with a path to a pipe, and the program has to accept that path as an archive.
  const std::string command = "bash -c '" + std::string(ORDNERPACK_CLI) + " -q unpack <(cat " +
                              archive_ + ") " + dest_ + "' 2>" + (io_ / "err");
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(io_ / "err");
  EXPECT_EQ(FolderNames(dest_), (Names{"a.txt", "b.txt"}));

  // A private copy of the zero device: an endless stream of zero bytes is an
  // archive of no entries.
  const std::string zero = tmp_ / "null-bytes";
  if (::mknod(zero.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
    // By now the checks with the FIFO and the process substitution have run, so a skip gives up
    // only the part with the device.
    GTEST_SKIP() << "cannot run here: no device node can be made (mknod: " << std::strerror(errno)
                 << ")";
  }
  const CliRun zeros = Cli({"list", zero});
  // The first four zero bytes are the count 0. The run can end only if it stops there: a reader
  // that went on to look for the end of the data would never find it.
  EXPECT_EQ(zeros.end.exit_code, 0) << zeros.err;
  EXPECT_EQ(zeros.out, "");
  EXPECT_EQ(Cli({"unpack", zero, dest_}).out, "0 Dateien nach " + dest_ + " extrahiert!\n");
}

TEST_F(CliEdgesTest, ATerminalAsArchiveStaysRefused) {
  // This test's own pseudo-terminal, which nobody types into. (A copy of its
  // node made with mknod is no terminal: the kernel serves a pseudo-terminal
  // only from its own file system.)
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // The other side can be opened only after both grantpt and unlockpt, so they must come before
  // its name is handed to the program.
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  // ptsname returns a pointer to a buffer that a later call may overwrite, hence the copy into a
  // string.
  const std::string node = ::ptsname(master);
  for (const auto& args : {std::vector<std::string>{"list", node}, {"unpack", node, dest_}}) {
    SCOPED_TRACE(args[0]);
    const CliRun run = Cli(args);
    EXPECT_EQ(run.end.exit_code, 2);
    // Checks only how the text begins, so further lines may follow the message. The status 2 marks
    // a wrong call and not a failed run.
    EXPECT_EQ(run.err.rfind("ordnerpack-cli: Ein Archiv wird nicht von einem Terminal gelesen; »" +
                                node + "« ist ein Terminal.\n",
                            0),
              0u)
        << run.err;
  }
  ::close(master);
  EXPECT_EQ(FolderNames(dest_), Names{});
}

TEST_F(CliEdgesTest, ABlockDeviceAtTheArchivePathIsRefused) {
  const std::string node = tmp_ / "block.dat";
  // A node for a loop device nobody uses; root may create it, others may not.
  if (::mknod(node.c_str(), S_IFBLK | 0600, makedev(7, 250)) != 0) {
    GTEST_SKIP() << "cannot run here: no block device node can be made (mknod: "
                 << std::strerror(errno) << ")";
  }
  const CliRun run = Cli({"pack", source_, node});
  // The status is 1, as for the socket and the folder at this path: the call itself is well
  // formed.
  EXPECT_EQ(run.end.exit_code, 1);
  EXPECT_EQ(run.err, "ordnerpack-cli: Die Archivdatei »" + node +
                         "« ist ein Blockgerät; dorthin wird kein Archiv geschrieben.\n");
  // Shows that the node was not replaced by a regular file, which a rename over it would do.
  EXPECT_TRUE(IsKind(node, S_IFBLK));
}

// A run long enough to be caught in the middle: many files of some size.
constexpr int kFiles = 120;
// 1 MiB each, so 120 MiB altogether. The size also serves as the measure of a complete file and,
// halved, as the file size limit.
constexpr std::size_t kFileSize = 1 << 20;

// Waits until the child writes one of its files (an open file below
// `folder`), then sends `signal`; false when the run ended first.
bool SignalDuringWrite(pid_t pid, const std::string& folder, int signal) {
  // Bounds the wait for a run in which no such file is ever seen.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& file : testing::OpenFilesOf(pid)) {
      // An unnamed file has no directory entry, so Linux shows its descriptor under /proc as a
      // path in the folder followed by "(deleted)". The source files, which a pack also holds open
      // below tmp_, lack that ending and do not count.
      if (file.rfind(folder + "/", 0) == 0 && file.find("(deleted)") != std::string::npos) {
        ::kill(pid, signal);
        return true;
      }
    }
    if (!Exists("/proc/" + std::to_string(pid) + "/fd")) return false;
    // A short pause, since each file is open for writing only briefly and a slower poll could miss
    // it.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// Every file in `folder` has the full size of its entry.
void ExpectOnlyCompleteFiles(const std::string& folder) {
  // Passes for an empty folder too: how many files were finished before the signal is left open.
  for (const auto& name : FolderNames(folder)) {
    const std::string path = folder + "/" + name;
    EXPECT_EQ(ReadFile(path).size(), kFileSize) << name;
  }
}

// Stops packs and unpacks in the middle and checks three things: how the process ended, that the
// old archive is intact, and that each unpacked file is whole or absent.
TEST_F(CliEdgesTest, SignalsAndFileSizeLimitsLeaveNothingHalfWritten) {
  const std::string big(kFileSize, 'g');
  for (int i = 0; i < kFiles; ++i) WriteFile(source_ + "/datei" + std::to_string(i), big);
  const std::string full_archive = tmp_ / "voll.dat";
  // Made once, before the cases and without a limit, as the source for all the unpacks.
  ASSERT_EQ(Cli({"pack", source_, full_archive}).end.exit_code, 0);

  struct Case {
    const char* title;
    bool pack;
    int signal;  // 0: a file size limit of half a file instead
  };
  // SIGKILL cannot be caught, so no clean-up code can run. An unpack then leaves nothing behind
  // only because its unnamed file vanishes with the process.
  const Case cases[] = {
      {"pack, Ctrl-C", true, SIGINT},        {"pack, SIGTERM", true, SIGTERM},
      {"pack, SIGHUP", true, SIGHUP},        {"pack, file size limit", true, 0},
      {"unpack, Ctrl-C", false, SIGINT},     {"unpack, SIGTERM", false, SIGTERM},
      {"unpack, SIGHUP", false, SIGHUP},     {"unpack, SIGKILL", false, SIGKILL},
      {"unpack, file size limit", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::filesystem::remove_all(dest_);
    tmp_.MakeFolder("ziel");
    // A pack must not touch this content until its new archive is complete. Here no pack gets that
    // far, so the old text has to survive in every case.
    WriteFile(archive_, "altes Archiv");
    ChildOptions options = Streams();
    // 512 KiB is less than a single entry, so the unpack fails at its first file and the pack
    // while it writes the archive.
    if (c.signal == 0) options.file_size_limit = kFileSize / 2;
    const auto argv =
        c.pack ? Argv({"pack", source_, archive_}) : Argv({"unpack", full_archive, dest_});
    const pid_t pid = testing::StartChild(argv, options);
    // With a limit there is nothing to send and the left side of the || is already true. For a
    // signal the folder is the one where the output arises: tmp_ for the archive, dest_ for
    // unpacked files.
    const bool caught =
        c.signal == 0 || SignalDuringWrite(pid, c.pack ? tmp_.path() : dest_, c.signal);
    // The child is waited for even if the signal came too late, so that no process is left over
    // when the loop goes on.
    const ChildEnd end = testing::WaitChild(pid);
    if (!caught) {
      ADD_FAILURE() << "the run ended before the signal could be sent";
      continue;
    }
    const std::string err = ReadFile(io_ / "err");
    if (c.signal != 0) {
      // The process must end by the signal itself and not with an exit status, so that a calling
      // shell can see that it was interrupted.
      EXPECT_EQ(end.signal, c.signal) << err;
      if (c.signal != SIGKILL) {
        EXPECT_EQ(err, "");
      }
    } else {
      // Going over the limit sends SIGXFSZ, which by default kills the process. A normal exit with
      // status 1 and a message means that the program gets past that signal and reports the failed
      // write.
      EXPECT_EQ(end.exit_code, 1);
      // For an unpack the text stops before the number of the file, because the order of the files
      // in the archive is not assumed here.
      const std::string file = c.pack ? "Archivdatei »" + archive_ : "Datei »" + dest_ + "/datei";
      EXPECT_NE(err.find(file), std::string::npos) << err;
      EXPECT_NE(err.find("kann nicht geschrieben werden: Die Datei wird zu groß.\n"),
                std::string::npos)
          << err;
    }
    EXPECT_EQ(ReadFile(archive_), "altes Archiv");
    EXPECT_EQ(Debris(tmp_.path()), Names{});
    EXPECT_EQ(Debris(dest_), Names{});
    ExpectOnlyCompleteFiles(dest_);
    if (!c.pack) {
      // Confirms that the run was really cut short: with all 120 files there, the checks above
      // would say nothing about an interruption.
      EXPECT_LT(FolderNames(dest_).size(), static_cast<std::size_t>(kFiles));
    }
  }
}

TEST_F(CliEdgesTest, AnUnprivilegedUnpackNamesItsUnnamedFiles) {
  // Without CAP_DAC_READ_SEARCH an unnamed file may have to be named through
  // /proc/self/fd, where the kernel refuses a direct link.
  std::string why_not;
  const auto nobody = testing::OtherUser::Find(why_not);
  if (!nobody) GTEST_SKIP() << why_not;
  const std::string archive = *nobody / "archiv.dat";
  const std::string dest = *nobody / "ziel";
  WriteFile(archive, ArchiveBytes({{"a.txt", "eins"}, {"b.txt", std::string(100000, 'b')}}));
  // The other user reads the archive and writes to the destination, so the first must be readable
  // for all and the second must belong to that user.
  ASSERT_EQ(::chmod(archive.c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(dest.c_str(), 0755), 0);
  ASSERT_EQ(::chown(dest.c_str(), nobody->id(), nobody->id()), 0);
  ChildOptions options = Streams();
  options.user = nobody->id();
  const ChildEnd end = testing::WaitChild(
      testing::StartChild({nobody->Reachable(ORDNERPACK_CLI), "unpack", archive, dest}, options));
  EXPECT_EQ(end.exit_code, 0) << ReadFile(io_ / "err");
  // The contents show that the files were given their names only with everything written to them:
  // four bytes in one, 100000 in the other.
  EXPECT_EQ(ReadFile(dest + "/a.txt"), "eins");
  EXPECT_EQ(ReadFile(dest + "/b.txt"), std::string(100000, 'b'));
  EXPECT_EQ(Debris(dest), Names{});
}

// Three hundred files against 32 and then 16 descriptors, of which the standard streams already
// take three. The unpack succeeds only if it closes files as it goes along.
TEST_F(CliEdgesTest, UnpackWorksUnderALowOpenFileLimit) {
  std::vector<std::pair<std::string, std::string>> entries;
  entries.reserve(300);
  // Each file holds its own number, so d299 with "299" shows that the last entry arrived with the
  // right content.
  for (int i = 0; i < 300; ++i) entries.emplace_back("d" + std::to_string(i), std::to_string(i));
  WriteFile(archive_, ArchiveBytes(entries));
  for (const unsigned long limit : {32UL, 16UL}) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    // The names from the round with 32 descriptors would otherwise satisfy the count in the round
    // with 16.
    std::filesystem::remove_all(dest_);
    tmp_.MakeFolder("ziel");
    ChildOptions options;
    options.open_files_limit = limit;
    const CliRun run = Cli({"-q", "unpack", archive_, dest_}, options);
    EXPECT_EQ(run.end.exit_code, 0) << run.err;
    EXPECT_EQ(FolderNames(dest_).size(), entries.size());
    EXPECT_EQ(ReadFile(dest_ + "/d299"), "299");
  }
}

// The writing end of `fifo` once a reader has opened it, or -1 after a few
// seconds without one.
int OpenFifoWriter(const std::string& fifo) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // Returns the open descriptor instead of writing at once as FeedFifo does, so the caller can
    // stop in the middle of the archive. The caller has to close it: the reader sees the end of
    // the data only then.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, 0);
      return fd;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return -1;
}

// Expects a blocking descriptor: on a non-blocking one a full pipe would look like a failure.
// Empty input succeeds without a write.
bool WriteAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The hidden temporary file that appears in `folder`, once it does.
std::optional<std::string> AwaitHiddenFile(const std::string& folder) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // Takes the first name if there are several. The caller uses a fresh folder and stops the
    // archive within its first entry.
    const Names hidden = Debris(folder);
    if (!hidden.empty()) return folder + "/" + hidden[0];
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  // Gives the permission bits with the set-id and sticky bits, but not the file type. 0 also
  // stands for a path that does not exist, so a caller must know that the file is there.
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

mode_t CurrentUmask() {
  // The mask can be read only by setting it, so it is set to a placeholder and put back at once.
  // It belongs to the whole process: no other thread should create files in between.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// Where a file system has no unnamed files (here: a host without /proc), the
// unpacked file is written under a hidden name, which only its owner may
// open until it is complete; a second Ctrl-C removes it before it ends the
// program.
TEST_F(CliEdgesTest, TheNamedTemporaryFileIsPrivateAndASecondSignalRemovesIt) {
  // 256 KiB, more than a Linux pipe holds by default, so the unpacker must really have read part
  // of the content before the first half is written.
  const std::string content(std::size_t{256} << 10, 'a');
  const std::string bytes = ArchiveBytes({{"a.txt", content}, {"b.txt", "b"}});
  // The archive has 15 bytes before the content, 262144 bytes of content and 12 bytes for b.txt,
  // 262171 in all. Half is 131085, so the unpacker gets 131070 bytes of a.txt and then waits for
  // more.
  const std::size_t first_part = bytes.size() / 2;  // in the middle of a.txt
  const std::string fifo = tmp_ / "rohr.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* title;
    mode_t old_mode;  // of an a.txt that is replaced; 0: none
    bool interrupt;
  };
  const Case cases[] = {
      {"a new file", 0, false},
      {"a file replaced", 0640, false},
      {"Ctrl-C twice while writing", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::filesystem::remove_all(dest_);
    tmp_.MakeFolder("ziel");
    if (c.old_mode != 0) {
      WriteFile(dest_ + "/a.txt", "alt");
      ASSERT_EQ(::chmod((dest_ + "/a.txt").c_str(), c.old_mode), 0);
    }
    ChildOptions options = Streams();
    // Without /proc the program cannot give an unnamed file its name that way, so it falls back to
    // the hidden name this test wants to see.
    options.without_proc = true;
    const pid_t pid = testing::StartChild(Argv({"-q", "unpack", fifo, dest_}), options);
    const int writer = OpenFifoWriter(fifo);
    if (writer < 0) {
      const ChildEnd end = testing::WaitChild(pid);
      // No reader has two possible reasons. If the child could not get its own mounts, the test
      // cannot run on this system and is skipped; otherwise the unpack itself has failed.
      if (end.exit_code == testing::kNoPrivateMounts)
        GTEST_SKIP()
            << "cannot run here: needs a mount namespace of its own (unshare or mount refused)";
      FAIL() << "the unpack never opened the archive: " << ReadFile(io_ / "err");
    }
    ASSERT_TRUE(WriteAll(writer, bytes.substr(0, first_part)));
    // The rest of the archive is held back, so the file stays under its hidden name while it is
    // examined.
    const auto hidden = AwaitHiddenFile(dest_);
    ASSERT_TRUE(hidden.has_value());
    // 077 covers the rights of group and others. None may be set yet, even when the file that is
    // replaced had mode 0640.
    EXPECT_EQ(ModeOf(*hidden) & 077, 0u) << std::oct << ModeOf(*hidden);
    if (c.interrupt) {
      ::kill(pid, SIGINT);
      // Signals of the same kind do not queue: a second SIGINT sent while the first is still
      // pending would be lost. The pause lets the first one be delivered.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ::kill(pid, SIGINT);
    } else {
      EXPECT_TRUE(WriteAll(writer, bytes.substr(first_part)));
    }
    ::close(writer);
    const ChildEnd end = testing::WaitChild(pid);
    EXPECT_EQ(Debris(dest_), Names{});
    if (c.interrupt) {
      EXPECT_EQ(end.signal, SIGINT);
      // Neither the hidden file nor a partial a.txt may remain, and b.txt was never reached.
      EXPECT_EQ(FolderNames(dest_), Names{});
      continue;
    }
    EXPECT_EQ(end.exit_code, 0) << ReadFile(io_ / "err");
    EXPECT_EQ(ReadFile(dest_ + "/a.txt"), content);
    // The mode an ordinary new file gets: with a mask of 022 this is 0644.
    const mode_t new_mode = 0666 & ~CurrentUmask();
    // A replaced file keeps its former mode, here 0640, while a new one follows the umask. The
    // narrow rights of the temporary file must not remain in either case.
    EXPECT_EQ(ModeOf(dest_ + "/a.txt"), c.old_mode != 0 ? c.old_mode : new_mode);
    EXPECT_EQ(ModeOf(dest_ + "/b.txt"), new_mode);
  }
}

TEST_F(CliEdgesTest, OutputThatCannotBeWrittenIsAFailure) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}}));
  ChildOptions to_full;
  // Writing to this Linux device fails as if the disk were full.
  to_full.stdout_path = "/dev/full";
  // The pack writes its archive to a file and the unpack its files to dest_, so for these two only
  // the closing report is lost. That alone must turn the status into 1.
  const std::vector<std::vector<std::string>> cases = {
      {"list", archive_},          {"--help"}, {"--version"}, {"pack", source_, tmp_ / "neu.dat"},
      {"unpack", archive_, dest_},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);

    ChildOptions options = to_full;
    options.stderr_path = io_ / "err";
    const ChildEnd end = testing::WaitChild(testing::StartChild(Argv(args), options));
    // Output is often buffered and fails only when it is flushed, so the program must check that
    // before it chooses its status.
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_EQ(ReadFile(io_ / "err"),
              "ordnerpack-cli: Die Ausgabe kann nicht geschrieben werden: Auf dem Datenträger ist "
              "kein Speicherplatz mehr frei.\n");
  }
}

// A closed stream leaves its descriptor number free, and the next file opened would get it.
// Messages meant for standard output could then land in an archive or an unpacked file.
TEST_F(CliEdgesTest, ClosedStandardStreamsAreNamedAndNeverReused) {
  WriteFile(source_ + "/a.txt", "abc");
  const std::string packed = ArchiveBytes({{"a.txt", "abc"}});
  WriteFile(archive_, packed);
  const std::string no_output =
      "ordnerpack-cli: Die Ausgabe kann nicht geschrieben werden: Die Standardausgabe ist "
      "geschlossen.\n";
  struct Case {
    std::vector<std::string> args;
    bool stdin_closed, stdout_closed;
    int exit_code;
    std::string err;
  };
  // Where an archive is read from or written to a closed stream, the message names the archive and
  // the stream. For "unpack -" with both streams closed, the input is the one reported.
  const Case cases[] = {
      {{"list", archive_}, true, true, 1, no_output},
      {{"list", archive_}, false, true, 1, no_output},
      {{"list", "-"},
       true,
       false,
       1,
       "ordnerpack-cli: Die Archivdatei »(Standardeingabe)« kann nicht gelesen werden: Die "
       "Standardeingabe ist geschlossen.\n"},
      {{"unpack", "-", dest_},
       true,
       true,
       1,
       "ordnerpack-cli: Die Archivdatei »(Standardeingabe)« kann nicht gelesen werden: Die "
       "Standardeingabe ist geschlossen.\n"},
      {{"pack", source_, "-"},
       true,
       true,
       1,
       "ordnerpack-cli: Die Archivdatei »(Standardausgabe)« kann nicht geschrieben werden: Die "
       "Standardausgabe ist geschlossen.\n"},
      // Nothing to say: the files the run opens must not land on 0 or 1.
      {{"-q", "pack", source_, tmp_ / "neu.dat"}, true, true, 0, ""},
      {{"-q", "unpack", archive_, dest_}, true, true, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + (c.stdin_closed ? " <&-" : "") +
                 (c.stdout_closed ? " >&-" : ""));
    ChildOptions options = Streams();
    // An empty path stands for a closed stream in ChildOptions, here and in the line below.
    // Standard error stays open, so the message can still be read from its file.
    if (c.stdin_closed) options.stdin_path = "";
    if (c.stdout_closed) options.stdout_path = "";
    const ChildEnd end = testing::WaitChild(testing::StartChild(Argv(c.args), options));
    EXPECT_EQ(end.exit_code, c.exit_code);
    EXPECT_EQ(ReadFile(io_ / "err"), c.err);
  }
  // Whole contents again: a report written into one of these files through a reused descriptor
  // would change them.
  EXPECT_EQ(ReadFile(tmp_ / "neu.dat"), packed);
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "abc");
  EXPECT_EQ(ReadFile(archive_), packed);
}

TEST_F(CliEdgesTest, NamesReachTheTerminalEscaped) {
  // A title sequence, a bell and a forged second line, stored as Windows writes them.
  const std::string crafted = "a\x1B]0;gekapert\x07\nb\\c.txt";
  WriteFile(archive_, ArchiveBytes({{"harmlos\x85.txt", "1"}, {crafted, "22"}}));
  const CliRun list = Cli({"list", archive_});
  // The byte 0x85 is "…" in Windows-1252, so the name is shown decoded and not escaped. The entry
  // before the refused one is still listed.
  EXPECT_EQ(list.out, "1\tharmlos….txt\n");
  // The escape character becomes \033, the bell \a, the newline \n and the backslash \\. The
  // message thus stays on one line and sends no control character to the terminal.
  EXPECT_EQ(list.err, "ordnerpack-cli: Das Archiv »" + archive_ +
                          "« enthält in Eintrag 2 von 2 den unzulässigen Dateinamen "
                          "»a\\033]0;gekapert\\a\\nb\\\\c.txt«; es wird nichts außerhalb des "
                          "Zielordners geschrieben.\n");
  EXPECT_EQ(list.end.exit_code, 1);

  // Control characters alone do not make a name inadmissible. The archive is accepted, and DEL
  // (0x7F) is shown as the octal \177.
  WriteFile(archive_, ArchiveBytes({{"zeile\nzwei\t\x7F.txt", "1"}}));
  const CliRun safe = Cli({"list", archive_});
  EXPECT_EQ(safe.out, "1\tzeile\\nzwei\\t\\177.txt\n");
  const CliRun unpack = Cli({"unpack", archive_, dest_});
  EXPECT_EQ(unpack.out, "1 Dateien nach " + dest_ + " extrahiert!\n");
  // Escaping concerns only what is shown: on disk the file has the raw newline, tab and DEL in its
  // name.
  EXPECT_EQ(FolderNames(dest_), Names{"zeile\nzwei\t\x7F.txt"});
}

TEST_F(CliEdgesTest, ASocketAsTheArchiveToReadIsNoRegularFile) {
  const std::string path = tmp_ / "sock.dat";
  // A fatal failure inside a helper returns only from the helper. This wrapper ends the test as
  // well, so the runs do not start without a socket.
  ASSERT_NO_FATAL_FAILURE(MakeSocketFile(path));
  for (const auto& args : {Names{"list", path}, Names{"unpack", path, dest_}}) {
    SCOPED_TRACE(args[0]);
    const CliRun run = Cli(args);
    EXPECT_EQ(run.end.exit_code, 1);
    EXPECT_EQ(run.err, "ordnerpack-cli: Die Archivdatei »" + path +
                           "« kann nicht gelesen werden: Sie ist keine gewöhnliche Datei.\n");
  }
}

TEST_F(CliEdgesTest, AFileAsTheDestinationIsNotAFolder) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}}));
  // Uses the archive itself as the destination: a path that exists but is no folder, which must be
  // told apart from the missing one below.
  const CliRun run = Cli({"unpack", archive_, archive_});
  EXPECT_EQ(run.end.exit_code, 1);
  EXPECT_EQ(run.err, "ordnerpack-cli: Der Zielordner »" + archive_ + "« ist kein Ordner.\n");
  const CliRun missing = Cli({"unpack", archive_, tmp_ / "fehlt"});
  // The / binds more tightly than the +, so tmp_ / "fehlt" is joined to a path before the texts
  // are put around it.
  EXPECT_EQ(missing.err,
            "ordnerpack-cli: Der Zielordner »" + tmp_ / "fehlt" + "« existiert nicht.\n");
}

}  // namespace
}  // namespace ordnerpack
