// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the helper threads of a run. Each starts with every signal
// blocked, so that signals stay with the thread that runs the handlers. The
// system may refuse a thread (the user's limit of processes, no memory for
// its stack): the caller then does with the threads it has, or does the work
// on its own thread, and the run goes on.
#pragma once

#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/concurrency/signals_blocked.h"

namespace ordnerpack {

// Starts `body` as `thread`; false when the system refuses a thread.
template <typename Body>
bool TryStartThread(std::thread& thread, Body body) {
  try {
    WithSignalsBlocked([&] { thread = std::thread(std::move(body)); });
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Starts up to `count` threads that run `body`, into `threads`; returns how
// many the system allowed.
template <typename Body>
std::size_t TryStartThreads(std::vector<std::thread>& threads, std::size_t count,
                            const Body& body) {
  threads.reserve(threads.size() + count);
  std::size_t started = 0;
  for (; started < count; ++started) {
    std::thread thread;
    if (!TryStartThread(thread, body)) break;
    threads.push_back(std::move(thread));  // never reallocates: reserved
  }
  return started;
}

}  // namespace ordnerpack
