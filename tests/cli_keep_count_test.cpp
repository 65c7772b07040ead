// SPDX-License-Identifier: GPL-3.0-or-later
// What -k and --skip-old-files count and say: a file counts as extracted
// only when it is ours under its name; a name that was taken first is a kept
// file; a name that cannot be looked at fails the run as it does without
// the options.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack::testing {
namespace {

using Names = std::vector<std::string>;
using CliKeepCountTest = CliFixture;

// The counts a finished run states: "N Dateien nach … extrahiert!" on
// stdout, and the files -k names as kept on stderr.
struct Counts {
  int written = -1;
  int kept = 0;
};

Counts CountsOf(const std::string& out, const std::string& err) {
  Counts counts;
  if (!out.empty()) counts.written = std::atoi(out.c_str());
  const std::string prefix = "ordnerpack-cli: ";
  if (err.rfind(prefix + "Die Datei ", 0) == 0) {
    counts.kept = 1;
  } else if (err.rfind(prefix, 0) == 0) {
    counts.kept = std::atoi(err.c_str() + prefix.size());
  }
  return counts;
}

TEST_F(CliKeepCountTest, ADuplicateNameInOneArchiveIsKeptNotCounted) {
  // Above the buffered size: written on the reading thread, not by the writers.
  const std::string big(200000, 'b');
  struct Case {
    const char* title;
    std::string first, second;
  };
  const Case cases[] = {
      {"small after small", "erste", "zweite"},
      {"large after small", "erste", big},
      {"small after large", big, "zweite"},
  };
  int folders = 0;
  // Without /proc the files are made under hidden names, then linked.
  for (const bool without_proc : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.title);
      WriteFile(archive_, ArchiveBytes({{"a", "1"}, {"spaet", c.first}, {"spaet", c.second}}));
      for (const std::string option : {"-k", "--skip-old-files"}) {
        SCOPED_TRACE(option + (without_proc ? " without /proc" : ""));
        const std::string dest = tmp_.MakeFolder("ziel" + std::to_string(++folders));
        ChildOptions options;
        options.without_proc = without_proc;
        const CliRun run = Cli({"unpack", option, archive_, dest}, options);
        if (run.end.exit_code == kNoPrivateMounts) GTEST_SKIP() << "no private mounts here";
        EXPECT_EQ(run.out, "2 Dateien nach " + dest + " extrahiert!\n");
        if (option == "-k") {
          EXPECT_EQ(run.err, "ordnerpack-cli: Die Datei »spaet« gibt es in »" + dest +
                                 "« schon; sie bleibt, wie sie ist.\n");
          EXPECT_EQ(run.end.exit_code, 1);
        } else {
          EXPECT_EQ(run.err, "");
          EXPECT_EQ(run.end.exit_code, 0);
        }
        // The earlier entry stays; nothing hidden is left beside it.
        EXPECT_TRUE(ReadFile(dest + "/spaet") == c.first);
        EXPECT_EQ(FolderNames(dest), (Names{"a", "spaet"}));
      }
    }
  }
}

// Two runs at once into one folder: each file is extracted by one of them
// and kept by the other.
TEST_F(CliKeepCountTest, TwoKeepingRunsAtOnceExtractEachFileOnce) {
  constexpr int kFiles = 2000;
  std::vector<std::pair<std::string, std::string>> entries;
  entries.reserve(kFiles);
  for (int i = 0; i < kFiles; ++i) {
    entries.emplace_back("f" + std::to_string(i), "Inhalt " + std::to_string(i));
  }
  const std::string bytes = ArchiveBytes(entries);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string dest = tmp_.MakeFolder("gemeinsam" + std::to_string(round));
    // Both read the archive from a FIFO fed in turns, so that they overlap.
    std::vector<pid_t> pids;
    std::vector<int> feeds;
    for (int run = 0; run < 2; ++run) {
      const std::string fifo = io_ / ("fifo" + std::to_string(round) + std::to_string(run));
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
      ChildOptions options;
      options.stdin_path = fifo;
      options.stdout_path = io_ / ("out" + std::to_string(run));
      options.stderr_path = io_ / ("err" + std::to_string(run));
      pids.push_back(StartChild(Argv({"unpack", "-k", "-", dest}), options));
      feeds.push_back(::open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
      ASSERT_GE(feeds.back(), 0);
    }
    constexpr std::size_t kChunk = 4096;
    for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
      const std::size_t size = std::min(kChunk, bytes.size() - at);
      for (const int feed : feeds) {
        ASSERT_EQ(::write(feed, bytes.data() + at, size), static_cast<ssize_t>(size));
      }
    }
    for (const int feed : feeds) ::close(feed);
    int written = 0;
    for (int run = 0; run < 2; ++run) {
      const ChildEnd end = WaitChild(pids[run]);
      const std::string out = ReadFile(io_ / ("out" + std::to_string(run)));
      const std::string err = ReadFile(io_ / ("err" + std::to_string(run)));
      const Counts counts = CountsOf(out, err);
      SCOPED_TRACE(out + err.substr(0, 200));
      EXPECT_EQ(end.exit_code, counts.kept > 0 ? 1 : 0);
      EXPECT_GE(counts.written, 0);
      EXPECT_EQ(counts.written + counts.kept, kFiles);
      written += counts.written;
    }
    EXPECT_EQ(written, kFiles);
    EXPECT_EQ(FolderNames(dest).size(), static_cast<std::size_t>(kFiles));
    EXPECT_EQ(ReadFile(dest + "/f1234"), "Inhalt 1234");
  }
}

// A name that cannot be looked at is not "already there": the run fails with
// the reason, whether or not existing files are kept.
TEST_F(CliKeepCountTest, ANameTooLongFailsTheRunWithEveryOption) {
  const std::string name(300, 'x');
  WriteFile(archive_, ArchiveBytes({{name, "abc"}}));
  for (const Names& options : {Names{}, Names{"-k"}, Names{"--skip-old-files"}}) {
    SCOPED_TRACE(options.empty() ? "replacing" : options[0]);
    Names args{"unpack"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {archive_, dest_});
    const CliRun run = Cli(args);
    EXPECT_EQ(run.end.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ordnerpack-cli: Die Datei »" + dest_ + "/" + name +
                           "« kann nicht geschrieben werden: Der Dateiname ist zu lang.\n");
    EXPECT_EQ(FolderNames(dest_), Names{});
  }
}

TEST_F(CliKeepCountTest, ADestinationWithoutSearchPermissionFailsTheRunWithEveryOption) {
  std::string why_not;
  const auto nobody = OtherUser::Find(why_not);
  if (!nobody) GTEST_SKIP() << why_not;
  const std::string cli = nobody->Reachable(ORDNERPACK_CLI);
  const std::string archive = *nobody / "archiv.dat";
  WriteFile(archive, ArchiveBytes({{"a", "1"}, {"b", "2"}}));
  // Others may list the folder and write to it, but not look up a name in it.
  const std::string dest = *nobody / "ohne-suche";
  ASSERT_EQ(::mkdir(dest.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(dest.c_str(), 0776), 0);
  for (const Names& options : {Names{}, Names{"-k"}, Names{"--skip-old-files"}}) {
    SCOPED_TRACE(options.empty() ? "replacing" : options[0]);
    Names args{cli, "unpack"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {archive, dest});
    ChildOptions as_nobody = Streams();
    as_nobody.user = nobody->id();
    const ChildEnd end = WaitChild(StartChild(args, as_nobody));
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_EQ(ReadFile(io_ / "out"), "");
    // The folder is opened before any entry is looked up in it, and that
    // already fails: the same message whatever the option.
    EXPECT_EQ(ReadFile(io_ / "err"), "ordnerpack-cli: Der Zielordner »" + dest +
                                         "« kann nicht geöffnet werden: Zugriff verweigert.\n");
  }
  EXPECT_EQ(FolderNames(dest), Names{});
}

}  // namespace
}  // namespace ordnerpack::testing
