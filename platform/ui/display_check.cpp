// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/display_check.h"

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <QLibraryInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/concurrency/result_within.h"

namespace ordnerpack {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The X server of `display` ("[host]:number[.screen]") accepts a connection:
// the same libxcb call Qt's platform makes, so a server that refuses this
// program counts as none.
bool XServerConnects(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const bool answered = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return answered;
}

// A forwarded display over SSH counts; a host that does not answer, or a
// server that never completes the connection, must not hang the start:
// after a second the display counts as none, and the attempt is left to
// end by itself.
bool XServerAnswers(const std::string& display) {
  if (display.empty()) return false;
  const auto answered =
      ResultWithin<bool>(std::chrono::seconds(1), [display] { return XServerConnects(display); });
  return answered.value_or(false);
}

// libwayland writes its complaints to stderr ("error: XDG_RUNTIME_DIR is
// invalid or not set in the environment."): while this check asks, they are
// dropped, since its caller says in its own words what was found. Later ones,
// from Qt's own connection, go to stderr as libwayland would write them.
std::atomic<bool> g_asking_wayland{false};

void WaylandLog(const char* format, va_list arguments) {
  if (!g_asking_wayland) std::vfprintf(stderr, format, arguments);
}

bool WaylandAnswers() {
  // A socket handed over by the compositor can be taken only once, by Qt.
  if (!Environment("WAYLAND_SOCKET").empty()) return true;
  wl_log_set_handler_client(WaylandLog);
  g_asking_wayland = true;
  // WAYLAND_DISPLAY (a name in XDG_RUNTIME_DIR, or a path), else wayland-0.
  wl_display* display = wl_display_connect(nullptr);
  g_asking_wayland = false;
  if (display == nullptr) return false;
  wl_display_disconnect(display);
  return true;
}

std::string OptionValue(const std::vector<std::string>& arguments, const std::string& option) {
  for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == option || arguments[i] == "-" + option) return arguments[i + 1];
  }
  return "";
}

// "xcb:option", "wayland-egl" and the like: the name before any colon.
std::string PlatformName(const std::string& platform) {
  return platform.substr(0, platform.find(':'));
}

bool PlatformReachable(const std::string& platform, const std::string& display) {
  const std::string name = PlatformName(platform);
  if (name.rfind("xcb", 0) == 0) return XServerAnswers(display);
  if (name.rfind("wayland", 0) == 0) return WaylandAnswers();
  return true;
}

// The platforms Qt tries, in its order: the "-platform" argument, else
// QT_QPA_PLATFORM (a list such as "wayland;xcb"), else X11 and Wayland.
std::vector<std::string> PlatformsToTry(const std::vector<std::string>& arguments) {
  std::string platforms = OptionValue(arguments, "-platform");
  if (platforms.empty()) platforms = Environment("QT_QPA_PLATFORM");
  if (platforms.empty()) return {"xcb", "wayland"};
  std::vector<std::string> list;
  std::size_t start = 0;
  while (start <= platforms.size()) {
    const std::size_t end = platforms.find(';', start);
    const std::string platform =
        platforms.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!platform.empty()) list.push_back(platform);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return list;
}

std::string DisplayOf(const std::vector<std::string>& arguments) {
  const std::string display = OptionValue(arguments, "-display");
  return display.empty() ? Environment("DISPLAY") : display;
}

// Qt's plugin for the platforms whose display server this check asks, with
// the Debian package that holds it; for the others an empty file name.
struct PlatformPlugin {
  std::string file_name;
  std::string display;
  std::string package;
};

PlatformPlugin PluginFor(const std::string& platform) {
  const std::string name = PlatformName(platform);
  if (name == "xcb") return {"libqxcb.so", "X11", "qt6-qpa-plugins"};
  if (name == "wayland") return {"libqwayland-generic.so", "Wayland", "qt6-wayland"};
  if (name.rfind("wayland-", 0) == 0) return {"libq" + name + ".so", "Wayland", "qt6-wayland"};
  return {};
}

}  // namespace

bool ScreenReachable(const std::vector<std::string>& arguments) {
  const std::string display = DisplayOf(arguments);
  for (const std::string& platform : PlatformsToTry(arguments)) {
    if (PlatformReachable(platform, display)) return true;
  }
  return false;
}

bool PlatformPluginInstalled(const std::vector<std::string>& platform_folders,
                             const std::string& file_name) {
  std::error_code error;
  for (const std::string& folder : platform_folders) {
    if (std::filesystem::is_regular_file(std::filesystem::path(folder) / file_name, error)) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> PlatformPluginFolders() {
  std::vector<std::string> folders;
  const std::string platform_path = Environment("QT_QPA_PLATFORM_PLUGIN_PATH");
  if (!platform_path.empty()) folders.push_back(platform_path);
  const std::string plugin_path = Environment("QT_PLUGIN_PATH");
  std::size_t start = 0;
  while (start < plugin_path.size()) {
    const std::size_t end = std::min(plugin_path.find(':', start), plugin_path.size());
    if (end > start) folders.push_back(plugin_path.substr(start, end - start) + "/platforms");
    start = end + 1;
  }
  folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms");
  return folders;
}

ScreenFinding FindScreen(const std::vector<std::string>& arguments) {
  const std::string display = DisplayOf(arguments);
  const std::vector<std::string> plugin_folders = PlatformPluginFolders();
  ScreenFinding finding;
  for (const std::string& platform : PlatformsToTry(arguments)) {
    if (!PlatformReachable(platform, display)) continue;
    const PlatformPlugin plugin = PluginFor(platform);
    if (plugin.file_name.empty() || PlatformPluginInstalled(plugin_folders, plugin.file_name)) {
      return {ScreenFinding::State::kUsable, "", ""};
    }
    // Qt would pass over this one; a later platform may still serve.
    if (finding.state == ScreenFinding::State::kNone) {
      finding = {ScreenFinding::State::kPluginMissing, plugin.display, plugin.package};
    }
  }
  return finding;
}

}  // namespace ordnerpack
