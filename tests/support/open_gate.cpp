// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/open_gate.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ordnerpack::testing {
namespace {

// Holds opens by leaving fanotify permission events unanswered: the opening thread stays blocked
// until Answer writes FAN_ALLOW for its event. Collect reads the events and either keeps them or,
// once the gate is open, answers them at once. It runs only inside AwaitHeld and Open, so held()
// is as fresh as the last of these calls.
void Answer(int fanotify, int fd) {
  const fanotify_response response{fd, FAN_ALLOW};
  [[maybe_unused]] const ssize_t written = ::write(fanotify, &response, sizeof response);
  ::close(fd);
}

}  // namespace

std::unique_ptr<OpenGate> OpenGate::Close(const std::string& folder, std::string& why_not) {
  // Permission events need a content class group; FAN_NONBLOCK keeps a read without events from
  // blocking.
  const int fanotify = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY);
  if (fanotify < 0) {
    why_not = std::string("no fanotify permission marks here: ") + std::strerror(errno);
    return nullptr;
  }
  if (::fanotify_mark(fanotify, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                      folder.c_str()) != 0) {
    why_not = std::string("the folder cannot be marked: ") + std::strerror(errno);
    ::close(fanotify);
    return nullptr;
  }
  return std::unique_ptr<OpenGate>(new OpenGate(fanotify));
}

OpenGate::~OpenGate() {
  // Also closes the descriptors of opens still held, which needs fanotify_ to be open.
  Open();
  ::close(fanotify_);
}

void OpenGate::Collect(std::chrono::milliseconds wait) {
  pollfd p{fanotify_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return;
  alignas(fanotify_event_metadata) char buffer[4096];
  ssize_t length = ::read(fanotify_, buffer, sizeof buffer);
  for (auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
       length > 0 && FAN_EVENT_OK(event, length); event = FAN_EVENT_NEXT(event, length)) {
    // An event without a descriptor, such as a queue overflow, has no open to answer.
    if (event->fd < 0) continue;
    if (open_) {
      Answer(fanotify_, event->fd);
      continue;
    }
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(event->fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
    std::string name = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "?";
    name = name.substr(name.rfind('/') + 1);
    // The kernel adds " (deleted)" to the link of a file that has no name any more.
    names_.push_back(name.substr(0, name.find(" (deleted)")));
    // held_ and names_ grow and shrink together: the same index means the same open.
    held_.push_back(event->fd);
  }
}

std::size_t OpenGate::AwaitHeld(std::size_t count, std::chrono::milliseconds quiet) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Short waits let the deadline be checked between them. After ten seconds the result may be
  // below `count`; opens arriving in the quiet time can take it above.
  while (held_.size() < count && std::chrono::steady_clock::now() < until) {
    Collect(std::chrono::milliseconds(20));
  }
  const auto quiet_until = std::chrono::steady_clock::now() + quiet;
  while (std::chrono::steady_clock::now() < quiet_until) Collect(std::chrono::milliseconds(5));
  return held_.size();
}

bool OpenGate::Allow(const std::string& name) {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // With several opens of one name, the oldest goes through and the others stay held.
    if (names_[i] != name) continue;
    Answer(fanotify_, held_[i]);
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
    names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

void OpenGate::Open() {
  if (!open_) {
    // Set before the last Collect, which would otherwise hold the late events instead of answering
    // them.
    open_ = true;
    ::fanotify_mark(fanotify_, FAN_MARK_FLUSH, 0, AT_FDCWD, nullptr);
  }
  for (const int fd : held_) Answer(fanotify_, fd);
  held_.clear();
  names_.clear();
  // What came after the last look, before the mark went.
  Collect(std::chrono::milliseconds(0));
}

}  // namespace ordnerpack::testing
