// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real ordnerpack binary as a child process, with an environment of
// the test's choosing, and checks its output and how it ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ordnerpack/version.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::ReadFile;
using testing::TempFolder;

struct ProgramRun {
  int exit_code = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string out, err;
};

// Starts ordnerpack with `args` and exactly the variables in `env`; calls
// `while_running` with its process id, then waits at most 20 seconds.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const std::function<void(pid_t)>& while_running = {},
                      const std::string& stdout_path = "") {
  const TempFolder io;
  const std::string out = stdout_path.empty() ? io / "out" : stdout_path;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (io / "err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv_strings = {ORDNERPACK_WINDOW_BINARY};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = env;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return run;
  }
  if (while_running) while_running(pid);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "ordnerpack did not end";
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  if (stdout_path.empty()) run.out = ReadFile(out);
  run.err = ReadFile(io / "err");
  return run;
}

const char kNoScreen[] =
    "ordnerpack: Es wurde kein Bildschirm gefunden, auf dem sich das Fenster öffnen lässt.\n"
    "Ohne Bildschirm arbeitet die Befehlszeile: ordnerpack-cli --help\n";

class WindowProgramTest : public ::testing::Test {
 protected:
  // No display of any kind, and no Wayland socket where one would be looked for.
  // LOCPATH passes on: it holds the locales the tests speak in.
  std::vector<std::string> BareEnvironment() const {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + home_.path(),
                                    "XDG_RUNTIME_DIR=" + home_.path(),
                                    "XDG_CONFIG_HOME=" + (home_ / "config")};
    if (const char* locales = std::getenv("LOCPATH"))
      env.push_back(std::string("LOCPATH=") + locales);
    return env;
  }
  TempFolder home_;
};

TEST_F(WindowProgramTest, WithoutAScreenItSaysSoInGermanAndEndsWithStatusOne) {
  const std::vector<std::string> cases[] = {
      {},                                 // nothing set: neither X nor Wayland
      {"DISPLAY=:4711"},                  // an X display that no server serves
      {"QT_QPA_PLATFORM=xcb"},            // X asked for, but no DISPLAY
      {"QT_QPA_PLATFORM=wayland"},        // Wayland asked for, but no socket
      {"QT_QPA_PLATFORM=gibt-es-nicht"},  // Qt itself gives up: its fatal message
  };
  for (const auto& extra : cases) {
    std::vector<std::string> env = BareEnvironment();
    env.insert(env.end(), extra.begin(), extra.end());
    const ProgramRun run = RunProgram({}, env);
    const std::string title = extra.empty() ? "none" : extra[0];
    EXPECT_EQ(run.signal, 0) << title;  // no abort, no core dump
    EXPECT_EQ(run.exit_code, 1) << title;
    EXPECT_EQ(run.err, kNoScreen) << title;
    EXPECT_EQ(run.out, "") << title;
  }
}

TEST_F(WindowProgramTest, UnderAnEnglishLocaleHelpVersionAndTheScreenMessageAreEnglish) {
  std::vector<std::string> env = BareEnvironment();
  env.emplace_back("LC_ALL=en_US.UTF-8");
  std::string said;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"--version"}, {}}) {
    const ProgramRun run = RunProgram(args, env);
    said += run.out + run.err;
  }
  EXPECT_EQ(said.rfind("Usage: ordnerpack [OPTION] [FOLDER | ARCHIVE]\n", 0), 0u) << said;
  EXPECT_NE(said.find("License GPL-3.0-or-later"), std::string::npos) << said;
  EXPECT_NE(said.find("ordnerpack: No screen was found"), std::string::npos) << said;
  const std::regex german("\\b(Aufruf|Ordner|ORDNER|Archiv|ARCHIV|Lizenz|nicht)\\b|ä|ö|ü|ß|»");
  EXPECT_FALSE(std::regex_search(said, german)) << said;
}

TEST_F(WindowProgramTest, HelpAndVersionAnswerWithoutAScreen) {
  const std::string version = std::string("ordnerpack ") + kVersion + "\n" + kLicenceText;
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--version"}, version},       {{"-V"}, version}, {{"--help"}, ""}, {{"-h"}, ""},
      {{"--help", "ein-ordner"}, ""},
  };
  std::string help;
  for (const auto& [args, expected] : cases) {
    const ProgramRun run = RunProgram(args, BareEnvironment());
    EXPECT_EQ(run.exit_code, 0) << args[0];
    EXPECT_EQ(run.err, "") << args[0];
    if (!expected.empty()) {
      EXPECT_EQ(run.out, expected) << args[0];
    } else {
      if (help.empty()) help = run.out;
      EXPECT_EQ(run.out, help) << args[0];
    }
  }
  EXPECT_EQ(help.rfind("Aufruf: ordnerpack [OPTION] [ORDNER | ARCHIV]\n", 0), 0u) << help;
  for (const char* part : {"--help", "--version", "ORDNER", "ARCHIV", "ordnerpack-cli --help"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
}

TEST_F(WindowProgramTest, AnswerThatCannotBeWrittenIsAFailure) {
  const ProgramRun run = RunProgram({"--version"}, BareEnvironment(), {}, "/dev/full");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "ordnerpack: Die Ausgabe lässt sich nicht schreiben.\n");
}

TEST_F(WindowProgramTest, AnUnknownOptionIsAUsageError) {
  std::vector<std::string> env = BareEnvironment();
  env.push_back("QT_QPA_PLATFORM=offscreen");
  const ProgramRun run = RunProgram({"--gibt-es-nicht"}, env);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err,
            "ordnerpack: Unbekannte Option »--gibt-es-nicht«.\n"
            "Aufruf: ordnerpack [OPTION] [ORDNER | ARCHIV]; mehr mit ordnerpack --help\n");
}

// True once the process has a handler for `signal_number` (SigCgt in /proc).
bool CatchesSignal(pid_t pid, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (signal_number - 1) & 1) != 0;
  }
  return false;
}

TEST_F(WindowProgramTest, ATerminationSignalClosesTheWindowAndEndsWithThatSignal) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    std::vector<std::string> env = BareEnvironment();
    env.push_back("QT_QPA_PLATFORM=offscreen");
    bool caught = false;
    const ProgramRun run = RunProgram({}, env, [&](pid_t pid) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!(caught = CatchesSignal(pid, signal_number)) &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      // Give the window time to come up, so that the signal meets its event loop.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ::kill(pid, signal_number);
    });
    EXPECT_TRUE(caught) << signal_number;  // else the default action would end it anyway
    EXPECT_EQ(run.signal, signal_number) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace ordnerpack
