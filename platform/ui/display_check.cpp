// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/display_check.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace ordnerpack {
namespace {

// A socket descriptor that closes itself.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Connects to a local socket; `abstract` names one in Linux's abstract space.
bool LocalSocketAnswers(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (path.empty() || path.size() + offset >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.fd() < 0) return false;
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             path.size() + (abstract ? 0 : 1));
  return ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), length) == 0;
}

// Connects to host:port, giving up after a second, so that a forwarded
// display over SSH counts and an unreachable host does not hang the start.
bool TcpPortAnswers(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool answered = false;
  for (addrinfo* a = found; a != nullptr && !answered; a = a->ai_next) {
    const Socket socket(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd() < 0) continue;
    if (::connect(socket.fd(), a->ai_addr, a->ai_addrlen) == 0) {
      answered = true;
      break;
    }
    if (errno != EINPROGRESS) continue;
    pollfd waiting{socket.fd(), POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof(error);
    answered = ::poll(&waiting, 1, 1000) == 1 &&
               ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
  ::freeaddrinfo(found);
  return answered;
}

// DISPLAY is "[host]:number[.screen]"; without a host (or with "unix") the
// server listens on a local socket, else on TCP port 6000 + number.
bool XServerAnswers(const std::string& display) {
  const auto colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const std::string rest = display.substr(colon + 1);
  const std::string number = rest.substr(0, rest.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
  if (host.empty() || host == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + number;
    return LocalSocketAnswers(path, true) || LocalSocketAnswers(path, false);
  }
  return TcpPortAnswers(host, 6000 + std::atoi(number.c_str()));
}

bool WaylandAnswers() {
  if (!Environment("WAYLAND_SOCKET").empty()) return true;  // handed over by the compositor
  std::string name = Environment("WAYLAND_DISPLAY");
  if (name.empty()) name = "wayland-0";
  if (name[0] == '/') return LocalSocketAnswers(name, false);
  const std::string runtime = Environment("XDG_RUNTIME_DIR");
  return !runtime.empty() && LocalSocketAnswers(runtime + "/" + name, false);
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
