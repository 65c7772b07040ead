// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line of ordnerpack-cli, on a real pseudo-terminal: what it
// shows, how often it is drawn, and when it is not drawn at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>

#include "tests/support/cli_fixture.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::FolderNames;
using testing::ReadFile;
using testing::WriteFile;

struct TerminalRun {
  int exit_code = -1;
  std::string output;  // all the terminal received, stdout and stderr
  double seconds = 0;
};

// Runs a shell command with a new pseudo-terminal as its standard streams
// (standard input from /dev/null) and collects what it writes there.
TerminalRun RunOnTerminal(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
    ::execl("/bin/sh", "sh", "-c", ("exec </dev/null; " + command).c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  TerminalRun run;
  if (pid < 0) return run;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      run.output.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO: every writer of the terminal has gone
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Draws of the progress line: each begins with a carriage return that no
// line feed follows.
std::size_t Draws(const std::string& output) { return Count(output, "\rDatei "); }

class CliProgressTest : public testing::CliFixture {
 protected:
  std::string Cli(const std::string& args) const {
    return std::string(ORDNERPACK_CLI) + " " + args;
  }
};

TEST_F(CliProgressTest, ALargeFileShowsBytesShareRateAndTimeLeft) {
  // 2 GiB of holes: read at memory speed, written to /dev/null, no disk used.
  for (const char* name : {"/eins.bin", "/zwei.bin"}) {
    const int fd = ::open((source_ + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 1LL << 30), 0);
    ::close(fd);
  }
  const TerminalRun run = RunOnTerminal(Cli("pack " + source_ + " /dev/null"));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("\rDatei 2 von 2: 2,00 GiB von 2,00 GiB (100 %), "), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("2 Dateien in Archivdatei /dev/null gepackt!"), std::string::npos);
  // At most about ten draws a second, and the last one.
  EXPECT_LE(Draws(run.output), static_cast<std::size_t>(run.seconds * 10) + 2) << run.output;
  if (run.seconds > 0.6) {
    // Within the file: bytes of the total, the share, the rate, the time left.
    const std::regex within(
        "\rDatei [12] von 2: [0-9]+(,[0-9]+)? (MiB|GiB) von 2,00 GiB \\([0-9]{1,2} %\\), "
        "[0-9]+(,[0-9]+)? (KiB|MiB|GiB)/s, noch [0-9]+ (s|min)");
    EXPECT_TRUE(std::regex_search(run.output, within)) << run.output;
  }
}

TEST_F(CliProgressTest, ManySmallFilesDrawOnlyAFewLines) {
  constexpr int kFiles = 3000;
  for (int i = 0; i < kFiles; ++i) WriteFile(source_ + "/d" + std::to_string(i), "x");
  const TerminalRun pack = RunOnTerminal(Cli("pack " + source_ + " " + archive_));
  ASSERT_EQ(pack.exit_code, 0) << pack.output;
  EXPECT_LE(Draws(pack.output), static_cast<std::size_t>(pack.seconds * 10) + 2);
  EXPECT_NE(pack.output.find("\rDatei 3000 von 3000: 2,93 KiB von 2,93 KiB (100 %)"),
            std::string::npos)
      << pack.output;
  const TerminalRun unpack = RunOnTerminal(Cli("unpack " + archive_ + " " + dest_));
  ASSERT_EQ(unpack.exit_code, 0) << unpack.output;
  EXPECT_LE(Draws(unpack.output), static_cast<std::size_t>(unpack.seconds * 10) + 2);
  // The share of an archive file on disk: its own bytes.
  EXPECT_NE(unpack.output.find("\rDatei 3000 von 3000: "), std::string::npos) << unpack.output;
  EXPECT_NE(unpack.output.find(" (100 %)"), std::string::npos) << unpack.output;
}

TEST_F(CliProgressTest, QuietDrawsNothing) {
  WriteFile(source_ + "/a.txt", "abc");
  const TerminalRun pack = RunOnTerminal(Cli("-q pack " + source_ + " " + archive_));
  EXPECT_EQ(pack.exit_code, 0);
  EXPECT_EQ(pack.output, "");
  const TerminalRun unpack = RunOnTerminal(Cli("unpack --quiet " + archive_ + " " + dest_));
  EXPECT_EQ(unpack.exit_code, 0);
  EXPECT_EQ(unpack.output, "");
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "abc");
}

TEST_F(CliProgressTest, InAPipeOnlyTheReadingSideDraws) {
  WriteFile(source_ + "/a.txt", "abc");
  WriteFile(source_ + "/b.txt", "defg");
  const TerminalRun run =
      RunOnTerminal(Cli("pack " + source_ + " - | ") + Cli("unpack - " + dest_));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // The unpack reads a stream of unknown length: bytes, no share.
  EXPECT_GE(Draws(run.output), 1u) << run.output;
  EXPECT_NE(run.output.find("\rDatei 2 von 2: 33 Bytes"), std::string::npos) << run.output;
  // A pack that drew would have ended with its share at 100 %.
  EXPECT_EQ(run.output.find(" %)"), std::string::npos) << run.output;
  EXPECT_EQ(FolderNames(dest_), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(CliProgressTest, NamedFilesStandOnLinesOfTheirOwn) {
  WriteFile(source_ + "/a.txt", "abc");
  const TerminalRun run = RunOnTerminal(Cli("-v pack " + source_ + " " + archive_));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output.rfind("a.txt\r\n", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("\rDatei 1 von 1: 3 Bytes von 3 Bytes (100 %)"), std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace ordnerpack
