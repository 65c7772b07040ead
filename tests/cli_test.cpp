// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real ordnerpack-cli and checks its files, stdout, stderr and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::Exists;
using testing::FolderNames;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

struct CliRun {
  int status;
  std::string out, err;
};

std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class CliTest : public ::testing::Test {
 protected:
  TempFolder tmp_;
  std::string source_ = tmp_.MakeFolder("quelle");
  std::string dest_ = tmp_.MakeFolder("ziel");
  std::string archive_ = tmp_ / "archiv.dat";
  TempFolder io_;  // stdout and stderr of the runs, apart from the folders under test

  CliRun Cli(const std::vector<std::string>& args) {
    std::string command = ShellQuote(ORDNERPACK_CLI);
    for (const auto& a : args) command += " " + ShellQuote(a);
    command += " >" + ShellQuote(io_ / "out") + " 2>" + ShellQuote(io_ / "err") + " </dev/null";
    const int raw = std::system(command.c_str());
    return CliRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(io_ / "out"),
                  ReadFile(io_ / "err")};
  }
};

TEST_F(CliTest, PackPrintsTheCompletionLineAndWritesTheArchive) {
  WriteFile(source_ + "/a.txt", "abc");
  WriteFile(source_ + "/b.doc", "xyz");
  const CliRun run = Cli({"pack", "--mask", "*.TXT", source_, archive_});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "1 Dateien in Archivdatei " + archive_ + " gepackt!\n");
  EXPECT_EQ(run.err, "");  // no progress line when stderr is not a terminal
  EXPECT_EQ(ReadFile(archive_), ArchiveBytes({{"a.txt", "abc"}}));

  const CliRun all = Cli({"pack", source_, archive_});
  EXPECT_EQ(all.out, "2 Dateien in Archivdatei " + archive_ + " gepackt!\n");
}

TEST_F(CliTest, UnpackAndListShowTheEntries) {
  WriteFile(archive_, ArchiveBytes({{"Gr\xF6\xDF"
                                     "e.txt",
                                     "12345"},
                                    {"leer", ""}}));
  const CliRun list = Cli({"list", archive_});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, "5\tGröße.txt\n0\tleer\n");

  const CliRun unpack = Cli({"unpack", archive_, dest_});
  EXPECT_EQ(unpack.status, 0);
  EXPECT_EQ(unpack.out, "2 Dateien nach " + dest_ + " extrahiert!\n");
  EXPECT_EQ(ReadFile(dest_ + "/Größe.txt"), "12345");
  EXPECT_EQ(ReadFile(dest_ + "/leer"), "");
}

TEST_F(CliTest, FailuresExitWithOneAndAGermanMessage) {
  struct Case {
    const char* title;
    std::vector<std::string> args;
    std::string err_text;
  };
  WriteFile(tmp_ / "kaputt.dat", ArchiveBytes({{"a", "abc"}}).substr(0, 9));
  const Case cases[] = {
      {"missing archive", {"unpack", tmp_ / "fehlt.dat", dest_}, "Das Archiv existiert nicht!\n"},
      {"missing destination", {"unpack", tmp_ / "kaputt.dat", tmp_ / "nirgends"}, "nirgends"},
      {"damaged archive", {"unpack", tmp_ / "kaputt.dat", dest_}, "ist beschädigt"},
      {"damaged list", {"list", tmp_ / "kaputt.dat"}, "ist beschädigt"},
      {"missing folder", {"pack", tmp_ / "nirgends", archive_}, "kann nicht gelesen werden"},
      {"folder in mask", {"pack", "--mask", "../*", source_, archive_}, "Datei-Maske"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.err_text), std::string::npos) << run.err;
  }
  EXPECT_TRUE(FolderNames(dest_).empty());
  EXPECT_FALSE(Exists(archive_));
  EXPECT_FALSE(Exists(tmp_ / "nirgends"));
}

TEST_F(CliTest, OnATerminalAProgressLineUpdatesItself) {
  WriteFile(source_ + "/a.txt", "1");
  WriteFile(source_ + "/b.txt", "2");
  // script(1) gives the program a terminal for stdout and stderr.
  const std::string command =
      ShellQuote(ORDNERPACK_CLI) + " pack " + ShellQuote(source_) + " " + ShellQuote(archive_);
  const int raw = std::system(("script -qec " + ShellQuote(command) + " /dev/null >" +
                               ShellQuote(io_ / "tty") + " 2>&1 </dev/null")
                                  .c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  const std::string tty = ReadFile(io_ / "tty");
  EXPECT_NE(tty.find("\rDatei 1 von 2 (50 %)\rDatei 2 von 2 (100 %)\r\n"), std::string::npos)
      << tty;
  EXPECT_NE(tty.find("2 Dateien in Archivdatei " + archive_ + " gepackt!"), std::string::npos);
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},       {"packen"},         {"pack", source_}, {"pack", "--mask"}, {"unpack", archive_},
      {"list"}, {"list", "a", "b"},
  };
  for (const auto& args : cases) {
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("Aufruf:"), std::string::npos);
  }
  const CliRun help = Cli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("ordnerpack-cli [-q] pack [-m MASKE] ORDNER ARCHIV"), std::string::npos);
}

}  // namespace
}  // namespace ordnerpack
