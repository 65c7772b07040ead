// SPDX-License-Identifier: GPL-3.0-or-later
// The real ordnerpack-cli where others can plant things: another user's file
// or FIFO in a sticky folder everybody may write to, a link on the way of
// `unpack -p`; and archive paths that name a stream rather than a file: a
// pipe through /dev/stdout or /proc/self/fd/N, a socket, a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/support/child.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::ChildEnd;
using testing::ChildOptions;
using testing::CliRun;
using testing::Exists;
using testing::FolderNames;
using testing::ReadFile;
using testing::TreeNames;
using testing::WriteFile;
using Names = std::vector<std::string>;

using CliSharedFolderTest = testing::CliFixture;

// The tests that hand files to another user need root, since giving a file away with chown takes
// that privilege. The caller's own files and links in the cases are therefore those with this id.
constexpr unsigned kRoot = 0;
// The tail shared by two messages, for a file that is not replaced and a link that is not
// followed. The tests compare whole messages, so the full stop belongs here and the line feed is
// added where it is used.
const char* const kStickyReason =
    "Sie gehört einem anderen Benutzer und liegt in einem Ordner mit Sticky-Bit, in den alle "
    "schreiben dürfen.";

// Names the packer or unpacker leaves behind when it does not clean up.
Names Debris(const std::string& folder) {
  Names hidden;
  for (const auto& name : FolderNames(folder)) {
    // With a start position of 0, rfind can match nowhere but at the front, so this tests for a
    // prefix: a name that merely contains the text further on is not counted.
    if (name.rfind(".ordnerpack-", 0) == 0) hidden.push_back(name);
  }
  return hidden;
}

// A fresh folder at `path` with this owner and mode (sticky, world-writable
// or not).
void MakeFolderOf(const std::string& path, unsigned owner, mode_t mode) {
  // mkdir's mode passes through the umask, which would turn 01777 into 01755 at the usual 022, and
  // then the folder would not be a shared one. The chmod at the end sets the exact bits. A failed
  // ASSERT leaves just this helper; the test that called it goes on.
  std::filesystem::remove_all(path);
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
  ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

struct Owned {
  unsigned uid = 0;
  mode_t mode = 0;
};
// Looks at the name itself through lstat, so a link put in the file's place would show its own
// owner. The mask drops the file type: 0100644 becomes 0644.
Owned OwnerOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return {st.st_uid, st.st_mode & 07777};
}

// Runs every case for pack and unpack, with and without /proc: 2 x 2 x 5 = 20 runs. The refusal is
// expected where three things meet: the folder is sticky, everybody may write to it, and the file
// belongs to neither the caller nor the folder's owner.
TEST_F(CliSharedFolderTest, AnotherUsersFileInASharedFolderIsNeverReplaced) {
  std::string why_not;
  const auto nobody = testing::OtherUser::Find(why_not);
  if (!nobody) GTEST_SKIP() << why_not;
  const unsigned other = nobody->id();
  WriteFile(source_ + "/a.txt", "abc");
  // Serves both directions: the input of each unpack, and the bytes a pack of the source folder
  // must produce.
  const std::string packed = ArchiveBytes({{"a.txt", "abc"}});
  WriteFile(archive_, packed);
  struct Case {
    const char* title;
    mode_t folder_mode;
    unsigned folder_owner, file_owner;
    bool replaced;
  };
  // The first case is the refused one. Each of the others changes one thing in it, the file's
  // owner, the folder's owner or the folder's mode, and that alone must make the replacement
  // allowed.
  const Case cases[] = {
      {"another's file in a shared folder", 01777, kRoot, other, false},
      {"the caller's own file", 01777, kRoot, kRoot, true},
      {"a file of the folder's owner, who is another", 01777, other, other, true},
      {"another's file in a folder without the sticky bit", 0777, kRoot, other, true},
      {"another's file in a sticky folder only its owner may write", 01755, kRoot, other, true},
  };
  const std::string shared = tmp_ / "geteilt";
  for (const bool unpack : {false, true}) {
    // Without /proc the new file is made under a hidden name first.
    for (const bool without_proc : {false, true}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(unpack ? "unpack: " : "pack: ") + c.title +
                     (without_proc ? ", without /proc" : ""));
        MakeFolderOf(shared, c.folder_owner, c.folder_mode);
        // The unpack takes the name from the archive's entry, so the file in its way must be
        // called a.txt; the pack's target is free to choose.
        const std::string name = unpack ? "a.txt" : "backup.dat";
        const std::string file = shared + "/" + name;
        WriteFile(file, "gehört dem anderen");
        ASSERT_EQ(::chown(file.c_str(), c.file_owner, c.file_owner), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        ChildOptions options;
        options.without_proc = without_proc;
        const CliRun run = unpack ? Cli({"-q", "unpack", archive_, shared}, options)
                                  : Cli({"-q", "pack", source_, file}, options);
        // GTEST_SKIP would end the whole test, and with it the combinations still to come, so just
        // this one is passed over.
        if (run.end.exit_code == testing::kNoPrivateMounts) continue;  // no namespace here
        if (c.replaced) {
          EXPECT_EQ(run.end.exit_code, 0) << run.err;
          EXPECT_EQ(ReadFile(file), unpack ? "abc" : packed);
        } else {
          EXPECT_EQ(run.end.exit_code, 1);
          EXPECT_EQ(run.err, std::string("ordnerpack-cli: ") +
                                 (unpack ? "Die Datei »" : "Die Archivdatei »") + file +
                                 "« wird nicht ersetzt: " + kStickyReason + "\n");
          // The content alone would not show a new file with the old text. Such a file, made by
          // root, would give itself away by its owner.
          EXPECT_EQ(ReadFile(file), "gehört dem anderen");
          EXPECT_EQ(OwnerOf(file).uid, other);
          EXPECT_EQ(OwnerOf(file).mode, 0644u);
        }
        EXPECT_EQ(FolderNames(shared), Names{name});  // nothing of ours beside it
      }
    }
  }
}

// What a reader of the FIFO gets while `run` goes, read without blocking so
// that a run that never opens it cannot hang the test.
std::string ReadFifoDuring(const std::string& fifo, const std::function<void()>& run) {
  // A non-blocking open for reading succeeds without a writer. It has to come before the run,
  // because a writer's blocking open of a FIFO waits until there is a reader.
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_GE(fd, 0) << fifo;
  std::atomic<bool> done{false};
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    for (;;) {
      // The flag is read before the pipe, not after. If it was set already, the run had ended
      // before this read, so an empty result means that nothing more can come. Read afterwards, it
      // could miss an archive written between an empty read and the end of the run.
      const bool last_round = done.load();
      // Returns 0 while no writer has the FIFO open and -1 while one has it open but has sent
      // nothing. Neither means the end, so both lead to a short sleep and another try.
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (last_round) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  run();
  done.store(true);
  // Until this join the string belongs to the reader thread, and the descriptor is in use there;
  // closing or returning earlier would pull them away from it.
  reader.join();
  ::close(fd);
  return received;
}

TEST_F(CliSharedFolderTest, AnotherUsersFifoInASharedFolderGetsNoArchive) {
  std::string why_not;
  const auto nobody = testing::OtherUser::Find(why_not);
  if (!nobody) GTEST_SKIP() << why_not;
  WriteFile(source_ + "/a.txt", "abc");
  const std::string shared = tmp_ / "geteilt";
  MakeFolderOf(shared, kRoot, 01777);
  const std::string fifo = shared + "/rohr.dat";
  for (const unsigned owner : {nobody->id(), kRoot}) {
    SCOPED_TRACE(owner == kRoot ? "the caller's own FIFO" : "another's FIFO");
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(::chown(fifo.c_str(), owner, owner), 0);
    // Declared outside the lambda so that the result outlives it. ReadFifoDuring calls the lambda
    // on this same thread, so no lock is needed.
    CliRun run;
    const std::string received = ReadFifoDuring(fifo, [&] {
      run = Cli({"-q", "pack", source_, fifo});
    });
    if (owner == kRoot) {
      EXPECT_EQ(run.end.exit_code, 0) << run.err;
      // Also shows that the FIFO itself was written to: had the pack put a regular file in its
      // place, the reader would have received nothing.
      EXPECT_EQ(received, ArchiveBytes({{"a.txt", "abc"}}));
    } else {
      EXPECT_EQ(run.end.exit_code, 1);
      EXPECT_EQ(run.err, "ordnerpack-cli: Die Archivdatei »" + fifo +
                             "« ist eine FIFO, die einem anderen Benutzer gehört und in einem "
                             "Ordner mit Sticky-Bit liegt, in den alle schreiben dürfen; dorthin "
                             "wird kein Archiv geschrieben.\n");
      EXPECT_EQ(received, "");
    }
    EXPECT_EQ(FolderNames(shared), Names{"rohr.dat"});
  }
}

TEST_F(CliSharedFolderTest, NoDestinationIsReachedThroughAPlantedLink) {
  std::string why_not;
  const auto nobody = testing::OtherUser::Find(why_not);
  if (!nobody) GTEST_SKIP() << why_not;
  const unsigned other = nobody->id();
  WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}}));
  // Where a planted link would lead: a folder of the caller's alone.
  const std::string victim = tmp_ / "privat";
  const std::string shared = tmp_ / "geteilt";
  struct Case {
    const char* title;
    mode_t folder_mode;
    unsigned link_owner;
    std::string destination;  // below the shared folder
    bool followed;
  };
  // In the third case the path runs from mein to evil to privat. The first link is the caller's
  // and may be followed, the second must still stop the run, so checking just the names in the
  // given path would not do.
  const Case cases[] = {
      {"another's link as a parent", 01777, other, "evil/sub", false},
      {"another's link as the destination itself", 01777, other, "evil", false},
      {"another's link reached through the caller's own", 01777, other, "mein/sub", false},
      {"the caller's own link as a parent", 01777, kRoot, "evil/sub", true},
      {"another's link in a folder without the sticky bit", 0777, other, "evil/sub", true},
  };
  // With -p the missing folders are made; without it they are there already.
  for (const bool parents : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(parents ? "-p: " : "") + c.title);
      MakeFolderOf(shared, kRoot, c.folder_mode);
      std::filesystem::remove_all(victim);
      tmp_.MakeFolder("privat");
      // Without -p the destination has to exist beforehand, or the run could fail for a missing
      // folder instead of for the link.
      if (!parents) tmp_.MakeFolder("privat/sub");
      const std::string evil = shared + "/evil";
      ASSERT_EQ(::symlink(victim.c_str(), evil.c_str()), 0);
      // lchown changes the link. A plain chown would follow it and give the victim folder away
      // instead.
      ASSERT_EQ(::lchown(evil.c_str(), c.link_owner, c.link_owner), 0);
      // The caller's own link, whose text leads on to the planted one.
      ASSERT_EQ(::symlink("evil", (shared + "/mein").c_str()), 0);
      const std::string destination = shared + "/" + c.destination;
      const CliRun run = parents ? Cli({"-q", "unpack", "-p", archive_, destination})
                                 : Cli({"-q", "unpack", archive_, destination});
      if (c.followed) {
        EXPECT_EQ(run.end.exit_code, 0) << run.err;
        EXPECT_EQ(ReadFile(victim + "/sub/a.txt"), "abc");
      } else {
        EXPECT_EQ(run.end.exit_code, 1);
        // The message names the planted link even where the destination was given through mein.
        EXPECT_EQ(run.err, "ordnerpack-cli: Der Verknüpfung »" + evil +
                               "« wird nicht gefolgt: " + kStickyReason + "\n");
        // With -p, a followed link would have left a new folder or a.txt here.
        EXPECT_EQ(TreeNames(victim), parents ? Names{} : Names{"sub"});
        EXPECT_EQ(FolderNames(shared), (Names{"evil", "mein"}));
      }
    }
  }
}

TEST_F(CliSharedFolderTest, ParentsAreCreatedOneNameAtATime) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}}));
  const std::string elsewhere = tmp_.MakeFolder("anderswo");
  // The target is relative and is resolved from the folder that holds the link, so it leads to the
  // folder made above.
  std::filesystem::create_symlink("anderswo", tmp_ / "weiter");
  struct Case {
    std::string destination;
    std::string written;  // where a.txt then is
  };
  // The second path needs eins to exist before the step back through ".." can be taken, so eins is
  // created although nothing is written into it. The last two cases both end in anderswo, the last
  // one finding neu there already.
  const Case cases[] = {
      {tmp_ / "neu/./tiefer//ziel/", tmp_ / "neu/tiefer/ziel/a.txt"},
      {tmp_ / "eins/../zwei/ziel", tmp_ / "zwei/ziel/a.txt"},
      {tmp_ / "weiter/neu", elsewhere + "/neu/a.txt"},  // a link on the way is followed
      {tmp_ / "weiter", elsewhere + "/a.txt"},          // and one at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    const CliRun run = Cli({"-q", "unpack", "-p", archive_, c.destination});
    EXPECT_EQ(run.end.exit_code, 0) << run.err;
    EXPECT_EQ(ReadFile(c.written), "abc");
  }
  EXPECT_TRUE(Exists(tmp_ / "eins"));  // as mkdir -p makes it
  // A link whose target is missing is not created through, as with mkdir -p.
  std::filesystem::create_symlink("fehlt/noch", tmp_ / "ins-leere");
  const CliRun dangling = Cli({"-q", "unpack", "-p", archive_, tmp_ / "ins-leere/ziel"});
  EXPECT_EQ(dangling.end.exit_code, 1);
  // The message gives the destination as the caller wrote it, not the link at which the way ended.
  EXPECT_EQ(dangling.err, "ordnerpack-cli: Der Zielordner »" + tmp_ / "ins-leere/ziel" +
                              "« kann nicht angelegt werden: Datei oder Verzeichnis nicht "
                              "gefunden.\n");
  EXPECT_FALSE(Exists(tmp_ / "fehlt"));
}

TEST_F(CliSharedFolderTest, APipeGivenByPathIsWrittenAsAStream) {
  WriteFile(source_ + "/a.txt", "abc");
  const std::string packed = ArchiveBytes({{"a.txt", "abc"}});
  const std::string cli = ORDNERPACK_CLI;
  const std::string got = tmp_ / "bekommen.dat";
  struct Case {
    const char* title;
    std::string command;  // for bash -c, without single quotes
  };
  // The commands need bash for >(...) and pipefail. The first saves the pack's status before wait
  // overwrites it, and waits for cat so that the copy is complete. In the others pipefail keeps
  // cat's success from hiding a failed pack. Redirections apply from left to right: 3>&1 makes 3
  // the pipe, then 1>&2 sends standard output elsewhere.
  const Case cases[] = {
      {"process substitution",
       cli + " pack " + source_ + " >(cat > " + got + "); status=$?; wait $!; exit $status"},
      {"/dev/stdout into a pipe",
       "set -o pipefail; " + cli + " pack " + source_ + " /dev/stdout | cat > " + got},
      {"/proc/self/fd/1 into a pipe",
       "set -o pipefail; " + cli + " -v pack " + source_ + " /proc/self/fd/1 | cat > " + got},
      {"a pipe on another descriptor through /dev/fd/N",
       "set -o pipefail; " + cli + " pack " + source_ + " /dev/fd/3 3>&1 1>&2 | cat > " + got},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // A copy left by the case before would otherwise pass for this one's.
    std::filesystem::remove(got);
    const std::string command = testing::InLocale() + "bash -c '" + c.command + "' >" +
                                (io_ / "out") + " 2>" + (io_ / "err");
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(io_ / "err");
    // Only the archive: the success line and -v's names go elsewhere.
    EXPECT_EQ(ReadFile(got), packed);
  }
  EXPECT_EQ(Debris(tmp_.path()), Names{});
}

// Linux refuses to open a socket through /proc/self/fd, so the pack has to write to the descriptor
// it inherited rather than open the path anew.
TEST_F(CliSharedFolderTest, ASocketBehindProcSelfFdIsWrittenAsAStream) {
  WriteFile(source_ + "/a.txt", "abc");
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);  // the child inherits ends[1] only
  ChildOptions options = Streams();
  options.kept_descriptor = ends[1];
  // The path carries this process's number for the descriptor, so it holds in the child because
  // the descriptor is kept there under the same number.
  const pid_t pid = testing::StartChild(
      Argv({"-q", "pack", source_, "/proc/self/fd/" + std::to_string(ends[1])}), options);
  ::close(ends[1]);
  std::string received;
  char buffer[4096];
  // Ends when every copy of the other end is closed, which is why this process gave up its own
  // first. Reading comes before WaitChild, since a child blocked on a full socket would not exit.
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  const ChildEnd end = testing::WaitChild(pid);
  EXPECT_EQ(end.exit_code, 0) << ReadFile(io_ / "err");
  EXPECT_EQ(received, ArchiveBytes({{"a.txt", "abc"}}));
}

TEST_F(CliSharedFolderTest, ATerminalGivenByPathGetsNoArchive) {
  WriteFile(source_ + "/a.txt", "abc");
  // This test's own pseudo-terminal; its other end stays open, so that what
  // reaches it could be read.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  // ptsname returns a static buffer that a later call may overwrite, so the name is copied at
  // once. The slave can be opened only after unlockpt.
  const std::string node = ::ptsname(master);
  const int held = ::open(node.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  struct Case {
    std::string archive;
    bool stdout_on_terminal;
  };
  // The same terminal reached in two ways: by its device name, and through a standard output that
  // is connected to it.
  for (const Case& c : {Case{node, false}, Case{"/proc/self/fd/1", true}}) {
    SCOPED_TRACE(c.archive);
    ChildOptions options = Streams();
    if (c.stdout_on_terminal) options.stdout_path = node;
    const ChildEnd end =
        testing::WaitChild(testing::StartChild(Argv({"-q", "pack", source_, c.archive}), options));
    const std::string err = ReadFile(io_ / "err");
    // Status 2, unlike the 1 that the refusals over another user's files end with.
    EXPECT_EQ(end.exit_code, 2);
    // Compares the beginning of the output, so further lines may follow the message.
    EXPECT_EQ(err.rfind("ordnerpack-cli: Ein Archiv wird nicht auf ein Terminal geschrieben; »" +
                            c.archive + "« ist ein Terminal.\n",
                        0),
              0u)
        << err;
    char byte = 0;
    // The master was opened non-blocking, so with nothing to read this fails at once instead of
    // waiting; a single byte written to the terminal would make it return 1.
    EXPECT_EQ(::read(master, &byte, 1), -1) << "the terminal got bytes";
  }
  ::close(held);
  ::close(master);
}

}  // namespace
}  // namespace ordnerpack
