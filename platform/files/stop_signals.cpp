// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace ordnerpack {
namespace {

volatile std::sig_atomic_t g_received = 0;
int g_notify_read = -1;
int g_notify_write = -1;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: a flag, a byte into a non-blocking pipe, and
// for a repeated signal the default action.
void OnStopSignal(int signal_number) {
  if (g_received != 0) {
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  g_received = signal_number;
  if (g_notify_write >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(g_notify_write, &byte, 1);
  }
}

}  // namespace

void InstallStopSignals() {
  std::signal(SIGXFSZ, SIG_IGN);
  if (g_notify_read < 0) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      g_notify_read = fds[0];
      g_notify_write = fds[1];
    }
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a run notices the flag; system calls go on
  for (const int signal_number : kStopSignals) {
    // A signal the parent ignores (nohup, a background job) stays ignored.
    struct sigaction previous {};
    if (::sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
      continue;
    }
    ::sigaction(signal_number, &action, nullptr);
  }
}

int StopSignalReceived() { return g_received; }

int StopSignalNotifier() { return g_notify_read; }

void RaiseStopSignalAgain() {
  const int signal_number = g_received;
  if (signal_number == 0) return;
  std::signal(signal_number, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  std::raise(signal_number);
}

}  // namespace ordnerpack
