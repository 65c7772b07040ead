// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/concurrency/workers.h"

#include <new>
#include <system_error>
#include <utility>

#include "platform/concurrency/signals_blocked.h"

namespace ordnerpack {
namespace {

// A thread running `body`, or none where the system refuses one.
bool TryStart(std::thread& thread, std::function<void()> body) {
  // Must stand before the thread is created, which inherits the mask of this moment; the caller's
  // own mask returns on every way out.
  const SignalsBlocked blocked;
  try {
    thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

std::size_t Workers::Start(std::size_t count, const std::function<void()>& body) {
  // A push_back that threw would destroy a running, joinable std::thread, and that ends the
  // program.
  threads_.reserve(threads_.size() + count);
  std::size_t started = 0;
  for (; started < count; ++started) {
    std::thread thread;
    // The first refusal ends the attempts: with count 4 and the third refused, 2 is returned.
    if (!TryStart(thread, body)) break;
    threads_.push_back(std::move(thread));  // never reallocates: reserved
  }
  return started;
}

void Workers::Join() {
  for (auto& thread : threads_) thread.join();
  // Emptied so that the destructor's Join after an explicit one finds nothing; joining a thread
  // twice throws.
  threads_.clear();
}

bool StartDetached(std::function<void()> body) {
  std::thread thread;
  if (!TryStart(thread, std::move(body))) return false;
  thread.detach();
  return true;
}

}  // namespace ordnerpack
