// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/display_check.h"

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "platform/files/thread_start.h"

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
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> answered = answer->get_future();
  std::thread attempt;
  // Where the system refuses the thread, the attempt is made here, and a host
  // that does not answer holds up the start.
  if (!TryStartThread(attempt,
                      [answer, display] { answer->set_value(XServerConnects(display)); })) {
    return XServerConnects(display);
  }
  attempt.detach();
  return answered.wait_for(std::chrono::seconds(1)) == std::future_status::ready && answered.get();
}

bool WaylandAnswers() {
  // A socket handed over by the compositor can be taken only once, by Qt.
  if (!Environment("WAYLAND_SOCKET").empty()) return true;
  // WAYLAND_DISPLAY (a name in XDG_RUNTIME_DIR, or a path), else wayland-0.
  wl_display* display = wl_display_connect(nullptr);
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

bool PlatformReachable(const std::string& platform, const std::string& display) {
  // "xcb:option", "wayland-egl" and the like: the name before any colon.
  const std::string name = platform.substr(0, platform.find(':'));
  if (name.rfind("xcb", 0) == 0) return XServerAnswers(display);
  if (name.rfind("wayland", 0) == 0) return WaylandAnswers();
  return true;
}

}  // namespace

bool ScreenReachable(const std::vector<std::string>& arguments) {
  std::string display = OptionValue(arguments, "-display");
  if (display.empty()) display = Environment("DISPLAY");
  std::string platforms = OptionValue(arguments, "-platform");
  if (platforms.empty()) platforms = Environment("QT_QPA_PLATFORM");
  if (platforms.empty()) return XServerAnswers(display) || WaylandAnswers();
  // A list such as "wayland;xcb" is tried in order.
  std::size_t start = 0;
  while (start <= platforms.size()) {
    const std::size_t end = platforms.find(';', start);
    const std::string platform =
        platforms.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!platform.empty() && PlatformReachable(platform, display)) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace ordnerpack
