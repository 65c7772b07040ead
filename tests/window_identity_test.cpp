// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop entry and the running window name each other alike, so that a
// dock or task bar pairs the window with its launcher: the X11 WM_CLASS
// that Qt's xcb platform gives the window (instance: the program's file
// name, class: the application name) and the Wayland app_id (the desktop
// file name).
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/temp_folder.h"
#include "window/application_identity.h"

namespace ordnerpack {
namespace {

// The keys of the [Desktop Entry] group, localised ones included.
std::map<std::string, std::string> DesktopEntryKeys(const std::string& path) {
  std::istringstream lines(testing::ReadFile(path));
  std::map<std::string, std::string> keys;
  std::string line, group;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      group = line;
      continue;
    }
    const auto equals = line.find('=');
    if (group == "[Desktop Entry]" && equals != std::string::npos) {
      keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return keys;
}

class ApplicationIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override { SetApplicationIdentity(); }
  const std::map<std::string, std::string> entry_ = DesktopEntryKeys(ORDNERPACK_DESKTOP_FILE);
};

TEST_F(ApplicationIdentityTest, StartupWMClassIsTheClassOfTheWindow) {
  ASSERT_EQ(entry_.count("StartupWMClass"), 1U);
  EXPECT_EQ(entry_.at("StartupWMClass"), QGuiApplication::applicationName().toStdString());
}

TEST_F(ApplicationIdentityTest, ExecStartsTheProgramThatNamesTheInstance) {
  ASSERT_EQ(entry_.count("Exec"), 1U);
  const std::string exec = entry_.at("Exec");
  EXPECT_EQ(exec.substr(0, exec.find(' ')), ORDNERPACK_WINDOW_FILE_NAME);
}

TEST_F(ApplicationIdentityTest, TheDesktopFileIsNamedForTheAppId) {
  EXPECT_EQ(QFileInfo(QStringLiteral(ORDNERPACK_DESKTOP_FILE)).fileName(),
            QGuiApplication::desktopFileName() + QStringLiteral(".desktop"));
}

}  // namespace
}  // namespace ordnerpack
