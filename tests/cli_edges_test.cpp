// SPDX-License-Identifier: GPL-3.0-or-later
// The real ordnerpack-cli at its edges: what sits at the archive path,
// signals and file size limits, output that cannot be written, names that
// would reach the terminal raw. Every run is a child process with default
// signal dispositions.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/support/child.h"
#include "tests/support/cli_fixture.h"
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
using testing::WriteFile;
using Names = std::vector<std::string>;

using CliEdgesTest = testing::CliFixture;

// Names the packer or unpacker leaves behind when it does not clean up.
Names Debris(const std::string& folder) {
  Names hidden;
  for (const auto& name : FolderNames(folder)) {
    if (name.rfind(".ordnerpack-", 0) == 0) hidden.push_back(name);
  }
  return hidden;
}

bool IsKind(const std::string& path, mode_t kind) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

TEST_F(CliEdgesTest, WhatSitsAtTheArchivePathDecidesHowThePackWrites) {
  WriteFile(source_ + "/a.txt", "abc");
  const std::string packed = ArchiveBytes({{"a.txt", "abc"}});
  struct Case {
    const char* title;
    std::function<std::string()> prepare;  // returns the archive path
    int exit_code;
    std::string error;  // the whole stderr, with the path for %s
    std::function<void(const std::string&)> check;
  };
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
         EXPECT_EQ(Debris(other), Names{});
       }},
      {"a dangling link creates its target",
       [&] {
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
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
         EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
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
    if (const auto at = error.find("%s"); at != std::string::npos) error.replace(at, 2, path);
    EXPECT_EQ(run.err, error);
    c.check(path);
    EXPECT_EQ(Debris(tmp_.path()), Names{});
    if (path.rfind(tmp_.path() + "/", 0) == 0) std::filesystem::remove_all(path);  // never /dev
    std::filesystem::remove(tmp_ / "neu.dat");
  }
}

TEST_F(CliEdgesTest, AFifoAtTheArchivePathIsWrittenAsAStream) {
  WriteFile(source_ + "/a.txt", "abc");
  const std::string fifo = tmp_ / "rohr.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadFile(fifo); });
  const CliRun run = Cli({"pack", source_, fifo});
  reader.join();
  EXPECT_EQ(run.end.exit_code, 0);
  EXPECT_EQ(received, ArchiveBytes({{"a.txt", "abc"}}));
  EXPECT_TRUE(IsKind(fifo, S_IFIFO));
  EXPECT_EQ(Debris(tmp_.path()), Names{});
}

TEST_F(CliEdgesTest, ABlockDeviceAtTheArchivePathIsRefused) {
  const std::string node = tmp_ / "block.dat";
  // A node for a loop device nobody uses; root may create it, others may not.
  if (::mknod(node.c_str(), S_IFBLK | 0600, makedev(7, 250)) != 0) {
    GTEST_SKIP() << "cannot create a block device node here: " << std::strerror(errno);
  }
  const CliRun run = Cli({"pack", source_, node});
  EXPECT_EQ(run.end.exit_code, 1);
  EXPECT_EQ(run.err, "ordnerpack-cli: Die Archivdatei »" + node +
                         "« ist ein Blockgerät; dorthin wird kein Archiv geschrieben.\n");
  EXPECT_TRUE(IsKind(node, S_IFBLK));
}

// A run long enough to be caught in the middle: many files of some size.
constexpr int kFiles = 120;
constexpr std::size_t kFileSize = 1 << 20;

// Waits until the child writes one of its files (an open file below
// `folder`), then sends `signal`; false when the run ended first.
bool SignalDuringWrite(pid_t pid, const std::string& folder, int signal) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& file : testing::OpenFilesOf(pid)) {
      if (file.rfind(folder + "/", 0) == 0 && file.find("(deleted)") != std::string::npos) {
        ::kill(pid, signal);
        return true;
      }
    }
    if (!Exists("/proc/" + std::to_string(pid) + "/fd")) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// Every file in `folder` has the full size of its entry.
void ExpectOnlyCompleteFiles(const std::string& folder) {
  for (const auto& name : FolderNames(folder)) {
    const std::string path = folder + "/" + name;
    EXPECT_EQ(ReadFile(path).size(), kFileSize) << name;
  }
}

TEST_F(CliEdgesTest, SignalsAndFileSizeLimitsLeaveNothingHalfWritten) {
  const std::string big(kFileSize, 'g');
  for (int i = 0; i < kFiles; ++i) WriteFile(source_ + "/datei" + std::to_string(i), big);
  const std::string full_archive = tmp_ / "voll.dat";
  ASSERT_EQ(Cli({"pack", source_, full_archive}).end.exit_code, 0);

  struct Case {
    const char* title;
    bool pack;
    int signal;  // 0: a file size limit of half a file instead
  };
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
    WriteFile(archive_, "altes Archiv");
    ChildOptions options = Streams();
    if (c.signal == 0) options.file_size_limit = kFileSize / 2;
    const auto argv =
        c.pack ? Argv({"pack", source_, archive_}) : Argv({"unpack", full_archive, dest_});
    const pid_t pid = testing::StartChild(argv, options);
    const bool caught =
        c.signal == 0 || SignalDuringWrite(pid, c.pack ? tmp_.path() : dest_, c.signal);
    const ChildEnd end = testing::WaitChild(pid);
    if (!caught) {
      ADD_FAILURE() << "the run ended before the signal could be sent";
      continue;
    }
    const std::string err = ReadFile(io_ / "err");
    if (c.signal != 0) {
      EXPECT_EQ(end.signal, c.signal) << err;
      if (c.signal != SIGKILL) {
        EXPECT_EQ(err, "");
      }
    } else {
      EXPECT_EQ(end.exit_code, 1);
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
      EXPECT_LT(FolderNames(dest_).size(), static_cast<std::size_t>(kFiles));
    }
  }
}

TEST_F(CliEdgesTest, AnUnprivilegedUnpackNamesItsUnnamedFiles) {
  // Without CAP_DAC_READ_SEARCH an unnamed file may have to be named through
  // /proc/self/fd, where the kernel refuses a direct link.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the unpack as another user";
  constexpr unsigned kNobody = 65534;
  WriteFile(archive_, ArchiveBytes({{"a.txt", "eins"}, {"b.txt", std::string(100000, 'b')}}));
  ASSERT_EQ(::chmod(tmp_.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(archive_.c_str(), 0644), 0);
  ASSERT_EQ(::chown(dest_.c_str(), kNobody, kNobody), 0);
  ChildOptions options;
  options.user = kNobody;
  const CliRun run = Cli({"unpack", archive_, dest_}, options);
  EXPECT_EQ(run.end.exit_code, 0) << run.err;
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "eins");
  EXPECT_EQ(ReadFile(dest_ + "/b.txt"), std::string(100000, 'b'));
  EXPECT_EQ(Debris(dest_), Names{});
}

TEST_F(CliEdgesTest, OutputThatCannotBeWrittenIsAFailure) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}}));
  ChildOptions to_full;
  to_full.stdout_path = "/dev/full";
  const std::vector<std::vector<std::string>> cases = {
      {"list", archive_},          {"--help"}, {"--version"}, {"pack", source_, tmp_ / "neu.dat"},
      {"unpack", archive_, dest_},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);

    ChildOptions options = to_full;
    options.stderr_path = io_ / "err";
    const ChildEnd end = testing::WaitChild(testing::StartChild(Argv(args), options));
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_EQ(ReadFile(io_ / "err"),
              "ordnerpack-cli: Die Ausgabe kann nicht geschrieben werden: Auf dem Datenträger ist "
              "kein Speicherplatz mehr frei.\n");
  }
}

TEST_F(CliEdgesTest, NamesReachTheTerminalEscaped) {
  // A title sequence, a bell and a forged second line, stored as Windows writes them.
  const std::string crafted = "a\x1B]0;gekapert\x07\nb\\c.txt";
  WriteFile(archive_, ArchiveBytes({{"harmlos\x85.txt", "1"}, {crafted, "22"}}));
  const CliRun list = Cli({"list", archive_});
  EXPECT_EQ(list.out, "1\tharmlos….txt\n");
  EXPECT_EQ(list.err, "ordnerpack-cli: Das Archiv »" + archive_ +
                          "« enthält in Eintrag 2 von 2 den unzulässigen Dateinamen "
                          "»a\\033]0;gekapert\\a\\nb\\\\c.txt«; es wird nichts außerhalb des "
                          "Zielordners geschrieben.\n");
  EXPECT_EQ(list.end.exit_code, 1);

  WriteFile(archive_, ArchiveBytes({{"zeile\nzwei\t\x7F.txt", "1"}}));
  const CliRun safe = Cli({"list", archive_});
  EXPECT_EQ(safe.out, "1\tzeile\\nzwei\\t\\177.txt\n");
  const CliRun unpack = Cli({"unpack", archive_, dest_});
  EXPECT_EQ(unpack.out, "1 Dateien nach " + dest_ + " extrahiert!\n");
  EXPECT_EQ(FolderNames(dest_), Names{"zeile\nzwei\t\x7F.txt"});
}

TEST_F(CliEdgesTest, ASocketAsTheArchiveToReadIsNoRegularFile) {
  const std::string path = tmp_ / "sock.dat";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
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
  const CliRun run = Cli({"unpack", archive_, archive_});
  EXPECT_EQ(run.end.exit_code, 1);
  EXPECT_EQ(run.err, "ordnerpack-cli: Der Zielordner »" + archive_ + "« ist kein Ordner.\n");
  const CliRun missing = Cli({"unpack", archive_, tmp_ / "fehlt"});
  EXPECT_EQ(missing.err,
            "ordnerpack-cli: Der Zielordner »" + tmp_ / "fehlt" + "« existiert nicht.\n");
}

}  // namespace
}  // namespace ordnerpack
