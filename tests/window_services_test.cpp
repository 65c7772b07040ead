// SPDX-License-Identifier: GPL-3.0-or-later
// The window services on their own: Qt's file dialogs as the window asks for
// them, the web link's address, and the check for a screen.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include "platform/ui/display_check.h"
#include "platform/ui/user_dialogs.h"
#include "tests/support/child.h"
#include "tests/support/file_dialog_probe.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "window/web_link.h"

namespace ordnerpack {
namespace {

using testing::ButtonTexts;
using testing::InspectNextFileDialog;
using testing::Q;
using testing::TempFolder;
using testing::WriteFile;

// Sets the variables a display check reads, exactly as given (the others
// unset), and puts them back afterwards.
class DisplayEnvironment {
 public:
  // Saves each listed variable before changing it. The old value is copied into a string because a
  // later setenv may invalidate the pointer getenv returned. A name in `values` that is not in
  // kNames is ignored.
  explicit DisplayEnvironment(const std::map<std::string, std::string>& values) {
    for (const char* name : kNames) {
      if (const char* old = std::getenv(name)) saved_[name] = old;
      const auto value = values.find(name);
      if (value != values.end()) {
        ::setenv(name, value->second.c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }
  DisplayEnvironment(const DisplayEnvironment&) = delete;
  DisplayEnvironment& operator=(const DisplayEnvironment&) = delete;
  // A variable without an entry in saved_ was unset before, so it is unset again. One that was set
  // but empty has an entry, because getenv returned a non-null pointer for it, and comes back as
  // empty.
  ~DisplayEnvironment() {
    for (const char* name : kNames) {
      const auto old = saved_.find(name);
      if (old != saved_.end()) {
        ::setenv(name, old->second.c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }

 private:
  // Both loops run over this list alone, so a variable that a new case wants to set must be added
  // here first.
  static constexpr const char* kNames[] = {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY",
                                           "WAYLAND_SOCKET", "XDG_RUNTIME_DIR"};
  std::map<std::string, std::string> saved_;
};

// A socket that listens where a compositor would; connecting is all a
// display check does, so it never needs to answer.
class ListeningSocket {
 public:
  // The path must not exist yet, since bind creates the socket file itself. A failed step is
  // reported but does not stop the constructor.
  explicit ListeningSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the copy stops one byte short of the array, so the path is
    // terminated at any length.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The kernel completes connections into this backlog by itself, so a client's connect succeeds
    // though accept is never called and no thread serves the socket.
    EXPECT_EQ(::listen(fd_, 8), 0);
  }
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;
  // Closing ends the listening but leaves the socket file in its folder.
  ~ListeningSocket() { ::close(fd_); }

 private:
  int fd_;
};

// One row of the table: what the check is given and the answer expected of it.
struct ScreenCase {
  const char* title;
  std::map<std::string, std::string> environment;  // "$RUNTIME" is the runtime folder
  std::vector<std::string> arguments;              // after the program's name
  bool reachable;
};

TEST(DisplayCheck, FindsWaylandAndTheScreenlessPlatformsAndNoServerWhereThereIsNone) {
  TempFolder runtime;
  const ListeningSocket compositor(runtime / "wayland-test");
  // Nothing is ever created under this name, so a case that uses it as runtime folder cannot find
  // a socket there.
  const std::string none = runtime / "keiner";
  const ScreenCase cases[] = {
      {"offscreen needs none", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, true},
      {"nothing at all", {{"XDG_RUNTIME_DIR", none}}, {}, false},
      {"an X display no server serves",
       {{"DISPLAY", ":4711"}, {"XDG_RUNTIME_DIR", none}},
       {},
       false},
      {"X asked for without DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}}, {}, false},
      {"Wayland asked for, no socket",
       {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", none}},
       {},
       false},
      {"Wayland by name in the runtime folder",
       {{"QT_QPA_PLATFORM", "wayland"},
        {"XDG_RUNTIME_DIR", "$RUNTIME"},
        {"WAYLAND_DISPLAY", "wayland-test"}},
       {},
       true},
      {"Wayland by path", {{"WAYLAND_DISPLAY", "$RUNTIME/wayland-test"}}, {}, true},
      {"Wayland without a platform named",
       {{"XDG_RUNTIME_DIR", "$RUNTIME"}, {"WAYLAND_DISPLAY", "wayland-test"}},
       {},
       true},
      {"a list tried in order", {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, {}, true},
      {"the argument before the variable",
       {{"QT_QPA_PLATFORM", "xcb"}},
       {"-platform", "offscreen"},
       true},
      {"a socket handed over", {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_SOCKET", "7"}}, {}, true},
  };
  for (const ScreenCase& c : cases) {
    std::map<std::string, std::string> environment;
    // The pair is taken by copy, so the placeholder can be replaced without touching the const
    // table.
    for (auto [name, value] : c.environment) {
      // "$RUNTIME" is eight characters long: "$RUNTIME/wayland-test" keeps "/wayland-test" behind
      // the real folder, and "$RUNTIME" alone becomes just the folder.
      if (value.rfind("$RUNTIME", 0) == 0) value = runtime.path() + value.substr(8);
      environment[name] = value;
    }
    // Lives for one pass of the loop, so no case sees the variables of the one before.
    const DisplayEnvironment set(environment);
    std::vector<std::string> arguments{"ordnerpack"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(ScreenReachable(arguments), c.reachable) << c.title;
    // A handed-over socket is Qt's to take: the check leaves it.
    if (environment.count("WAYLAND_SOCKET") != 0) {
      EXPECT_STREQ(std::getenv("WAYLAND_SOCKET"), "7") << c.title;
    }
  }
}

// An X server that takes the connection and then says nothing, as a host
// behind a dead tunnel may: the check gives up on it instead of hanging.
TEST(DisplayCheck, AnXServerThatNeverAnswersCountsAsNone) {
  // Connections are never accepted: the kernel finishes the handshake, the client believes it is
  // connected, and no byte ever comes back.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int number = 50;
  for (; number < 100; ++number) {
    // X display N listens on TCP port 6000 + N, so display 50 means port 6050. Taken ports are
    // passed over, up to display 99.
    address.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
  }
  // The loop leaves 100 behind only when no bind succeeded; otherwise `number` is the display
  // whose port is now held.
  ASSERT_LT(number, 100) << "no free port for a silent X server";
  ASSERT_EQ(::listen(listener, 8), 0);
  // The host in DISPLAY makes the X client use TCP rather than a local socket. The variables
  // belong to the whole process, so they are set before the worker thread starts, and being
  // declared before the future they are restored after it.
  const DisplayEnvironment set(std::map<std::string, std::string>{
      {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", "127.0.0.1:" + std::to_string(number)}});
  auto reachable = std::async(std::launch::async, [] { return ScreenReachable({"ordnerpack"}); });
  // The 30 seconds are only an upper bound. Asking for the result before it is ready would block
  // without limit.
  ASSERT_EQ(reachable.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the check hangs on a silent server";
  EXPECT_FALSE(reachable.get());
  ::close(listener);
}

// A real X server, where Xvfb is installed (make test installs it).
TEST(DisplayCheck, FindsARunningXServer) {
  if (::access("/usr/bin/Xvfb", X_OK) != 0) {
    GTEST_SKIP() << "Xvfb is not installed (sh scripts/install-deps.sh test)";
  }
  // Starting from the process id lets test runs side by side begin at different numbers: process
  // 1234 gives 90 + 34, display 124.
  int number = 90 + static_cast<int>(::getpid() % 400);
  // Either file marks a number as taken, so both must be absent.
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
         std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
    ++number;
  }
  const std::string display = ":" + std::to_string(number);
  // Without -noreset the server starts over each time its last client
  // leaves, and a connection made in that moment fails: the second check
  // would race the first one's goodbye.
  const pid_t server =
      testing::StartChild({"/usr/bin/Xvfb", display, "-noreset", "-nolisten", "tcp"}, {});
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The server starts in its own time, and its socket file shows that it has come up. After ten
  // seconds the loop ends without a failure of its own, and the checks below report it.
  while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  {
    const DisplayEnvironment set({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display}});
    EXPECT_TRUE(ScreenReachable({"ordnerpack"}));
  }
  {
    // DISPLAY is not given here and is therefore unset, so the server can be found only through
    // the -display argument.
    const DisplayEnvironment set(std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "xcb"}});
    EXPECT_TRUE(ScreenReachable({"ordnerpack", "-display", display}));
  }
  ::kill(server, SIGTERM);
  testing::WaitChild(server);
}

// Only the exact lowercase prefix counts as present, and empty input yields the bare prefix.
TEST(WebLink, PutsHttpInFrontUnlessItIsThere) {
  const std::pair<const char*, const char*> cases[] = {
      {"ordnerpack.example", "http://ordnerpack.example"},
      {"http://ordnerpack.example/a", "http://ordnerpack.example/a"},
      {"HTTP://x.example", "http://HTTP://x.example"},  // the test is case-sensitive
      {"", "http://"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(WithHttpScheme(in), out) << in;
}

TEST(QtDialogsTest, TheSaveDialogSpeaksGermanAndAsksBeforeReplacing) {
  QtDialogs dialogs;
  bool seen = false;
  // The inspection is set up before the dialog is asked for, because it has to run while
  // SaveFileName is still waiting for an answer.
  InspectNextFileDialog([&](QFileDialog& dialog) {
    seen = true;
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Archiv (*.dat)"});
    EXPECT_EQ(dialog.defaultSuffix(), "dat");
    const QStringList buttons = ButtonTexts(dialog);
    EXPECT_TRUE(buttons.contains("Speichern")) << buttons.join(",").toStdString();
    EXPECT_TRUE(buttons.contains("Abbrechen")) << buttons.join(",").toStdString();
  });
  // No file was chosen in the dialog, which the caller sees as nullopt rather than as an empty
  // name.
  EXPECT_EQ(dialogs.SaveFileName(nullptr, {"Archiv (*.dat)", "dat", "", ""}), std::nullopt);
  // Without this the test would pass even if the inspection had never run.
  EXPECT_TRUE(seen);
}

TEST(QtDialogsTest, TheFileListShowsItsColumnsWholeAndInGerman) {
  TempFolder tmp;
  tmp.MakeFolder("Unterordner");
  WriteFile(tmp / "ohne_endung", "x");
  // 1536 bytes are one and a half times 1024, so the size is shown with a fraction and its decimal
  // sign depends on the language.
  WriteFile(tmp / "archiv.dat", std::string(1536, 'x'));
  // Day and month have one digit each, so the expected text also shows that they are padded with a
  // zero.
  const QDateTime modified(QDate(2026, 3, 5), QTime(14, 7));
  {
    QFile file(Q(tmp / "archiv.dat"));
    // setFileTime works only on an open file. The block closes it again before the dialog lists
    // the folder.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  }
  QtDialogs dialogs;
  bool checked = false;
  InspectNextFileDialog([&](QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    // A failed ASSERT leaves only this lambda, not the test; `checked` then stays false and the
    // last line of the test fails.
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());  // the detailed list, with its columns
    QAbstractItemModel* model = view->model();
    const auto rows = [&] { return model->rowCount(view->rootIndex()); };
    // Qt's file model reads the folder in the background, so the rows arrive later: the subfolder
    // and the two files.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 3; }, 5000));
    // What each column's entries and heading need, as the view measures them.
    const auto fits = [&] {
      QStyleOptionViewItem option;
      option.initFrom(view->viewport());
      option.font = view->font();
      // Column 0, the name, is left out; the size, type and date columns must show their text
      // whole.
      for (int column = 1; column <= 3; ++column) {
        const int size = view->header()->sectionSize(column);
        if (view->header()->sectionSizeHint(column) > size) return false;
        for (int row = 0; row < rows(); ++row) {
          const QModelIndex cell = model->index(row, column, view->rootIndex());
          if (view->itemDelegate()->sizeHint(option, cell).width() > size) return false;
        }
      }
      return true;
    };
    // Polled because the column widths may settle only after the rows have arrived.
    EXPECT_TRUE(QTest::qWaitFor(fits, 5000));

    // The row is looked up by name, so the test does not depend on the sort order.
    for (int row = 0; row < rows(); ++row) {
      const QModelIndex name = model->index(row, 0, view->rootIndex());
      if (name.data().toString() != "archiv.dat") continue;
      EXPECT_EQ(model->index(row, 3, view->rootIndex()).data().toString(), "05.03.26 14:07");
      EXPECT_EQ(model->index(row, 1, view->rootIndex()).data().toString(),
                QLocale(QLocale::German).formattedDataSize(1536));
    }
    // Everything the list shows fits in the dialog without scrolling sideways.
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    // Set last, so that it is true only when no ASSERT above ended the inspection early.
    checked = true;
  });
  // The dialog opens in the temporary folder, which is why exactly three rows are expected above.
  EXPECT_EQ(dialogs.OpenFileName(nullptr, {"Alle Dateien (*)", "", "", Q(tmp.path())}),
            std::nullopt);
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace ordnerpack
