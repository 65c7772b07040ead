// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace ordnerpack {
namespace {

volatile std::sig_atomic_t g_received = 0;
int g_notify_read = -1;
volatile std::sig_atomic_t g_notify_write = -1;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The named temporary files in being, for a handler that may only call
// async-signal-safe functions: fixed slots, lock-free atomics, no allocation.
// Enough for every file an unpack has in flight.
constexpr int kTemporarySlots = 128;
constexpr std::size_t kMaxTemporaryName = 63;
struct TemporarySlot {
  std::atomic<int> state{0};  // kFree, kFilling, kInUse
  int dir = -1;
  char name[kMaxTemporaryName + 1] = {};
};
constexpr int kFree = 0;
constexpr int kFilling = 1;
constexpr int kInUse = 2;
TemporarySlot g_temporary[kTemporarySlots];

void RemoveTemporaryFiles() {
  for (auto& slot : g_temporary) {
    if (slot.state.load(std::memory_order_acquire) == kInUse) ::unlinkat(slot.dir, slot.name, 0);
  }
}

// Only async-signal-safe calls: a flag, a byte into a non-blocking pipe, and
// for a repeated signal unlink and the default action.
void Notify() {
  const int fd = g_notify_write;
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
  }
}

void OnStopSignal(int signal_number) {
  if (g_received != 0) {
    RemoveTemporaryFiles();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  g_received = signal_number;
  Notify();
}

sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kStopSignals) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

void InstallStopSignals() {
  std::signal(SIGXFSZ, SIG_IGN);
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

int RegisterTemporaryFile(int dir, const char* name) {
  const std::size_t length = std::strlen(name);
  if (length > kMaxTemporaryName) return -1;
  for (int i = 0; i < kTemporarySlots; ++i) {
    TemporarySlot& slot = g_temporary[i];
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
      continue;
    }
    slot.dir = dir;
    std::memcpy(slot.name, name, length + 1);
    slot.state.store(kInUse, std::memory_order_release);
    return i;
  }
  return -1;
}

void ForgetTemporaryFile(int slot) {
  if (slot >= 0 && slot < kTemporarySlots) {
    g_temporary[slot].state.store(kFree, std::memory_order_release);
  }
}

int StopSignalNotifier() {
  if (g_notify_read >= 0) return g_notify_read;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  g_notify_read = fds[0];
  g_notify_write = fds[1];
  // A signal that came before the pipe was there wrote nothing into it.
  if (g_received != 0) Notify();
  return g_notify_read;
}

bool WaitUntilReadable(int fd) {
  // The stop signals are blocked between the look at the flag and the wait,
  // and ppoll unblocks them only while it waits: a signal in between is not
  // lost but ends the wait at once. ppoll is never restarted after a handler.
  const sigset_t stops = StopSignalSet();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &stops, &previous);
  pollfd wanted{fd, POLLIN, 0};
  while (g_received == 0) {
    if (::ppoll(&wanted, 1, nullptr, &previous) >= 0 || errno != EINTR) break;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return g_received == 0;
}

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
