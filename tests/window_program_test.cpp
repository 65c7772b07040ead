// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real ordnerpack binary as a child process, with an environment of
// the test's choosing, and checks its output and how it ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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

struct RunOptions {
  // Called with the process id while the program runs.
  std::function<void(pid_t)> while_running;
  // Where its output goes; empty: files of the run's own, read into ProgramRun.
  std::string stdout_path;
  std::string stderr_path;
  // A program and its arguments that start ordnerpack in their stead, such
  // as unshare; the window binary and its arguments follow them.
  std::vector<std::string> wrapper;
};

// Starts ordnerpack with `args` and exactly the variables in `env`; calls
// `while_running` with its process id, then waits at most 20 seconds.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const RunOptions& options = {}) {
  const TempFolder io;
  const std::string out = options.stdout_path.empty() ? io / "out" : options.stdout_path;
  const std::string err = options.stderr_path.empty() ? io / "err" : options.stderr_path;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv_strings = options.wrapper;
  argv_strings.emplace_back(ORDNERPACK_WINDOW_BINARY);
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
  if (options.while_running) options.while_running(pid);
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
  if (options.stdout_path.empty()) run.out = ReadFile(out);
  run.err = ReadFile(err);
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
  struct Case {
    const char* title;
    std::vector<std::string> extra;
    bool runtime_folder;  // false: XDG_RUNTIME_DIR unset, as under cron, su or in a container
  };
  const Case cases[] = {
      {"nothing set: neither X nor Wayland", {}, true},
      {"an X display that no server serves", {"DISPLAY=:4711"}, true},
      {"X asked for, but no DISPLAY", {"QT_QPA_PLATFORM=xcb"}, true},
      {"Wayland asked for, but no socket", {"QT_QPA_PLATFORM=wayland"}, true},
      {"Qt itself gives up: its fatal message", {"QT_QPA_PLATFORM=gibt-es-nicht"}, true},
      // libwayland has its own words for this; only the program's may show.
      {"no XDG_RUNTIME_DIR", {}, false},
      {"no XDG_RUNTIME_DIR, Wayland asked for", {"QT_QPA_PLATFORM=wayland"}, false},
      {"no XDG_RUNTIME_DIR, a Wayland display named", {"WAYLAND_DISPLAY=wayland-0"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> env;
    for (const std::string& variable : BareEnvironment()) {
      if (c.runtime_folder || variable.rfind("XDG_RUNTIME_DIR=", 0) != 0) env.push_back(variable);
    }
    env.insert(env.end(), c.extra.begin(), c.extra.end());
    const ProgramRun run = RunProgram({}, env);
    EXPECT_EQ(run.signal, 0) << c.title;  // no abort, no core dump
    EXPECT_EQ(run.exit_code, 1) << c.title;
    EXPECT_EQ(run.err, kNoScreen) << c.title;
    EXPECT_EQ(run.out, "") << c.title;
  }
}

TEST_F(WindowProgramTest, UnderAnEnglishLocaleHelpVersionAndTheScreenMessageAreEnglish) {
  std::vector<std::string> env = BareEnvironment();
  env.emplace_back("LC_ALL=en_US.UTF-8");
  std::string said;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"--version"}, {}, {"--bogus"}}) {
    const ProgramRun run = RunProgram(args, env);
    said += run.out + run.err;
  }
  // A wrong call ends as GNU programs end it, in the same words as ordnerpack-cli.
  EXPECT_NE(said.find("ordnerpack: Unknown option “--bogus”.\n"
                      "Usage: ordnerpack [OPTION] [FOLDER | ARCHIVE]\n"
                      "Try 'ordnerpack --help' for more information.\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.rfind("Usage: ordnerpack [OPTION] [FOLDER | ARCHIVE]\n", 0), 0u) << said;
  EXPECT_NE(said.find("License GPL-3.0-or-later"), std::string::npos) << said;
  EXPECT_NE(said.find("ordnerpack: No screen was found"), std::string::npos) << said;
  const std::regex german("\\b(Aufruf|Ordner|ORDNER|Archiv|ARCHIV|Lizenz|nicht)\\b|ä|ö|ü|ß|»");
  EXPECT_FALSE(std::regex_search(said, german)) << said;
}

TEST_F(WindowProgramTest, HelpAndVersionAnswerWithoutAScreen) {
  const std::string version = std::string("ordnerpack ") + kVersion +
                              "\nCopyright (C) 2026 Ordnerpack-Projekt\n" + kLicenceText;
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
  RunOptions options;
  options.stdout_path = "/dev/full";
  const ProgramRun run = RunProgram({"--version"}, BareEnvironment(), options);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "ordnerpack: Die Ausgabe lässt sich nicht schreiben.\n");
}

TEST_F(WindowProgramTest, AWrongCallIsAUsageErrorWithOrWithoutAScreen) {
  struct Case {
    std::vector<std::string> args;
    const char* platform;  // QT_QPA_PLATFORM; "" leaves no screen at all
    const char* shown;
  };
  const Case cases[] = {
      {{"--gibt-es-nicht"}, "offscreen", "--gibt-es-nicht"},
      {{"--gibt-es-nicht"}, "", "--gibt-es-nicht"},
      {{"-x"}, "", "-x"},
      {{"ein-ordner", "--gibt-es-nicht"}, "", "--gibt-es-nicht"},
      // Qt's own options are no wrong call; the wrong one beside them is.
      {{"-platform", "offscreen", "--gibt-es-nicht"}, "", "--gibt-es-nicht"},
      {{"-style=Fusion", "--reverse", "--gibt-es-nicht"}, "", "--gibt-es-nicht"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> env = BareEnvironment();
    if (*c.platform != '\0') env.push_back(std::string("QT_QPA_PLATFORM=") + c.platform);
    const ProgramRun run = RunProgram(c.args, env);
    EXPECT_EQ(run.exit_code, 2) << c.args.back() << " " << c.platform;
    EXPECT_EQ(run.err,
              std::string("ordnerpack: Unbekannte Option »") + c.shown +
                  "«.\n"
                  "Aufruf: ordnerpack [OPTION] [ORDNER | ARCHIV]; mehr mit ordnerpack --help\n")
        << c.args.back() << " " << c.platform;
  }
}

TEST_F(WindowProgramTest, QtsOwnOptionsAreNoWrongCall) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-style", "Fusion"}, {"--reverse"}, {"-qwindowtitle", "x", "ein-ordner"}}) {
    const ProgramRun run = RunProgram(args, BareEnvironment());
    EXPECT_EQ(run.exit_code, 1) << args[0];
    EXPECT_EQ(run.err, kNoScreen) << args[0];
  }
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
    RunOptions options;
    options.while_running = [&](pid_t pid) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!(caught = CatchesSignal(pid, signal_number)) &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      // Give the window time to come up, so that the signal meets its event loop.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ::kill(pid, signal_number);
    };
    const ProgramRun run = RunProgram({}, env, options);
    EXPECT_TRUE(caught) << signal_number;  // else the default action would end it anyway
    EXPECT_EQ(run.signal, signal_number) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// Where Qt loads its platform plugins from.
std::string QtPlatformFolder() {
  return QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms";
}

// A headless Wayland compositor of the test's own (weston, drawing in
// memory), in a runtime folder of its own; it ends with the object.
class HeadlessWeston {
 public:
  static constexpr const char* kBinary = "/usr/bin/weston";
  static constexpr const char* kSocket = "ordnerpack-test";

  explicit HeadlessWeston(const TempFolder& folder)
      : runtime_folder_(folder / "runtime"), log_(folder / "weston.log") {
    ::mkdir(runtime_folder_.c_str(), 0700);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> args = {kBinary, "--backend=headless-backend.so", "--use-pixman",
                                     std::string("--socket=") + kSocket};
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + folder.path(),
                                    "XDG_RUNTIME_DIR=" + runtime_folder_};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, kBinary, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~HeadlessWeston() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  HeadlessWeston(const HeadlessWeston&) = delete;
  HeadlessWeston& operator=(const HeadlessWeston&) = delete;

  // True once its socket is there, within ten seconds.
  bool Ready() const {
    const std::string socket = runtime_folder_ + "/" + kSocket;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ != 0 && std::chrono::steady_clock::now() < deadline) {
      if (std::filesystem::exists(socket)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  std::string Log() const { return ReadFile(log_); }
  // What a client of this compositor has in its environment.
  std::vector<std::string> ClientEnvironment() const {
    return {"XDG_RUNTIME_DIR=" + runtime_folder_, std::string("WAYLAND_DISPLAY=") + kSocket};
  }

 private:
  std::string runtime_folder_;
  std::string log_;
  pid_t pid_ = 0;
};

// The environment of the window on `weston`: no X display, so that Qt takes
// Wayland by itself; WAYLAND_DEBUG=1 has libwayland write each request.
std::vector<std::string> OnWeston(std::vector<std::string> env, const HeadlessWeston& weston) {
  env.erase(
      std::remove_if(env.begin(), env.end(),
                     [](const std::string& v) { return v.rfind("XDG_RUNTIME_DIR=", 0) == 0; }),
      env.end());
  for (const std::string& variable : weston.ClientEnvironment()) env.push_back(variable);
  env.emplace_back("WAYLAND_DEBUG=1");
  return env;
}

// Waits up to 15 seconds until the file at `path` holds each of `parts`.
bool WaitForAll(const std::string& path, const std::vector<std::string>& parts) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = ReadFile(path);
    if (std::all_of(parts.begin(), parts.end(),
                    [&text](const std::string& p) { return text.find(p) != std::string::npos; })) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST_F(WindowProgramTest, OpensOnAWaylandCompositorWithItsIdentityTitleAndMinimumSize) {
  if (::access(HeadlessWeston::kBinary, X_OK) != 0) {
    GTEST_SKIP() << "weston is not installed (sh scripts/install-deps.sh test)";
  }
  if (::access((QtPlatformFolder() + "/libqwayland-generic.so").c_str(), R_OK) != 0) {
    GTEST_SKIP() << "Qt's Wayland platform is not installed (sh scripts/install-deps.sh test)";
  }
  const HeadlessWeston weston(home_);
  ASSERT_TRUE(weston.Ready()) << weston.Log();
  // The client area of 6840 x 5055 twips at 96 dots per inch (15 twips a pixel).
  const std::vector<std::string> requests = {
      "set_app_id(\"test.ordnerpack.Ordnerpack\")", "set_title(\"Eigene Datei-Archive erstellen\")",
      "set_min_size(" + std::to_string(6840 / 15) + ", " + std::to_string(5055 / 15) + ")"};
  const std::string err = home_ / "window.err";
  bool shown = false;
  RunOptions options;
  options.stderr_path = err;
  options.while_running = [&](pid_t pid) {
    shown = WaitForAll(err, requests);
    ::kill(pid, SIGTERM);
  };
  const ProgramRun run = RunProgram({}, OnWeston(BareEnvironment(), weston), options);
  EXPECT_TRUE(shown) << run.err;
  for (const std::string& request : requests) {
    EXPECT_NE(run.err.find("xdg_toplevel@"), std::string::npos);
    EXPECT_TRUE(std::regex_search(
        run.err, std::regex("xdg_toplevel@[0-9]+\\." +
                            std::regex_replace(request, std::regex("[()]"), "\\$&"))))
        << request;
  }
  EXPECT_EQ(run.signal, SIGTERM) << run.err;
  EXPECT_EQ(run.err.find("Bildschirm"), std::string::npos) << run.err;
}

// Qt's platform folder in a mount namespace of the child's own, replaced by
// a copy without the Wayland plugins, as where qt6-wayland is not installed.
TEST_F(WindowProgramTest, AWaylandScreenWithoutQtsWaylandPluginNamesTheMissingPackage) {
  if (::access(HeadlessWeston::kBinary, X_OK) != 0) {
    GTEST_SKIP() << "weston is not installed (sh scripts/install-deps.sh test)";
  }
  if (::geteuid() != 0) GTEST_SKIP() << "cannot run here: a mount namespace needs root";
  const std::string platforms = home_ / "platforms";
  std::filesystem::create_directory(platforms);
  for (const auto& plugin : std::filesystem::directory_iterator(QtPlatformFolder())) {
    const std::string name = plugin.path().filename();
    if (name.rfind("libqwayland", 0) == 0) continue;
    std::filesystem::copy(plugin.path(), platforms + "/" + name);
  }
  const HeadlessWeston weston(home_);
  ASSERT_TRUE(weston.Ready()) << weston.Log();
  RunOptions options;
  options.wrapper = {"/usr/bin/unshare",
                     "--mount",
                     "/bin/sh",
                     "-c",
                     "mount --bind \"$1\" \"$2\" || exit 125; shift 2; exec \"$@\"",
                     "sh",
                     platforms,
                     QtPlatformFolder()};
  std::vector<std::string> env = OnWeston(BareEnvironment(), weston);
  env.pop_back();  // no WAYLAND_DEBUG: only the program's own words
  const ProgramRun run = RunProgram({}, env, options);
  if (run.exit_code == 125) {
    GTEST_SKIP()
        << "cannot run here: needs a mount namespace of its own (unshare or mount refused)";
  }
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "ordnerpack: Ein Wayland-Bildschirm ist da, aber das Fenster kann sich darauf nicht "
            "öffnen: Das Paket qt6-wayland fehlt (apt install qt6-wayland).\n"
            "Ohne Bildschirm arbeitet die Befehlszeile: ordnerpack-cli --help\n");
}

}  // namespace
}  // namespace ordnerpack
