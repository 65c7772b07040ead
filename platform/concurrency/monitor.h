// SPDX-License-Identifier: GPL-3.0-or-later
// How the threads of a pool wait for each other. Each pool has one Monitor,
// and every pool keeps the same rule:
//
//  1. Shared state. A field that more than one thread reads or writes, and
//     that is not fixed before the pool's threads start, is one of two kinds,
//     and its declaration says which, who writes it, and what guards it:
//       - guarded by the monitor: a plain field, read and written only
//         inside the functions given to the monitor (Change, AwaitThen,
//         AwaitRead, Read and the conditions of Await), that is, under its
//         one mutex, which is all the memory order it needs;
//       - an atomic: written only inside Publish, with a release store or
//         read-modify-write, and read with acquire loads, with or without
//         the lock. These are the counts a pipeline in step hands over with
//         each file, so that a hand-over costs no lock while nobody waits.
//  2. Data handed over. What is too large for a field (the bytes of a file,
//     a chunk of an archive) belongs to one thread at a time. Its owner
//     fills it, then gives it up with a release store (Publish) or under the
//     lock (Change); the next owner sees that in its own condition or Read
//     (acquire, or the lock) and only then touches the data.
//  3. Waiting. Await(ready) returns once ready() holds. ready() reads only
//     fields of rule 1 and the waiter's own locals, and changes nothing; it
//     is called under the lock, by the waiter and, while the waiter waits,
//     by the threads that change the state.
//  4. Waking. Change(change) runs change() under the lock, Publish(change)
//     runs it without; then each wakes every waiting thread whose ready()
//     now holds, and nobody else. So no change can forget its notify, and
//     nobody is woken in vain. Publish finds out whether anybody waits at
//     all without the lock, and takes it only then: after its change it
//     reads the count of waiters with a read-modify-write (acq_rel), and a
//     waiter counts itself with one before it first calls ready(). The two
//     are ordered in the count's modification order: either the changer
//     sees the waiter, or the waiter's read-modify-write reads the
//     changer's, and the waiter's ready() then sees the change.
//  5. Batching. A waiter may ask for more than its next step needs, so that
//     it sleeps once for many changes: a reader that finds its window full
//     waits until a quarter of it is free, not one place. Its ready() must
//     then also hold once no more changes will come (at the end of the work,
//     and after a stop), or it would wait for ever. Changers never batch:
//     each change goes through Change or Publish, at once.
//  6. Spinning. A waiter whose ready() does not hold looks for at most kSpin
//     at a flag of its own, without the lock and without giving up its core,
//     that a changer sets once ready() holds; then it sleeps. kSpin is
//     shorter than a sleep and a wake-up through the kernel cost, so a
//     hand-over between threads in step makes no system call, while a wait
//     of any length is a sleep. A changer notifies a sleeper after it has
//     let go of the lock, so that the sleeper does not wake into a held lock.
//  7. Stopping. A pool's destructor sets its stop flag through the monitor,
//     every ready() of its threads holds once the flag is set, and the
//     threads are joined after that (Workers::Join).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace ordnerpack {

class Monitor {
 public:
  // How long a waiter looks at its flag before it sleeps (rule 6).
  static constexpr std::chrono::nanoseconds kSpin{3000};

  Monitor() = default;
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  // Runs `change` under the lock, then wakes the waiters it made ready.
  // Returns what `change` returns.
  template <typename Fn>
  auto Change(Fn&& change) {
    std::unique_lock<std::mutex> lock(mutex_);
    return RunAndWake(lock, std::forward<Fn>(change));
  }

  // Runs `change`, which only stores to atomics (rule 1), without the lock,
  // then wakes the waiters it made ready, taking the lock only where there
  // are waiters.
  template <typename Fn>
  void Publish(Fn&& change) {
    change();
    if (waiters_.fetch_add(0, std::memory_order_acq_rel) == 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    Wake(lock);
  }

  // Returns once `ready()` holds.
  template <typename Ready>
  void Await(const Ready& ready) {
    std::unique_lock<std::mutex> lock(mutex_);
    AwaitLocked(lock, ready);
  }

  // The same for a `ready()` that reads only atomics: looks at it once
  // without the lock first, so that a wait that is over already costs no
  // lock.
  template <typename Ready>
  void AwaitPublished(const Ready& ready) {
    if (ready()) return;
    Await(ready);
  }

  // Waits until `ready()` holds, then runs `change` under the same hold of
  // the lock and wakes the waiters it made ready; returns what `change`
  // returns.
  template <typename Ready, typename Fn>
  auto AwaitThen(const Ready& ready, Fn&& change) {
    std::unique_lock<std::mutex> lock(mutex_);
    AwaitLocked(lock, ready);
    return RunAndWake(lock, std::forward<Fn>(change));
  }

  // Waits until `ready()` holds, then runs `read`, which changes nothing,
  // under the same hold of the lock; returns what `read` returns.
  template <typename Ready, typename Fn>
  auto AwaitRead(const Ready& ready, Fn&& read) {
    std::unique_lock<std::mutex> lock(mutex_);
    AwaitLocked(lock, ready);
    return read();
  }

  // Waits until `ready()` holds, but at most `limit`; returns whether it
  // holds. Sleeps at once.
  template <typename Ready, typename Rep, typename Period>
  bool AwaitFor(const Ready& ready, std::chrono::duration<Rep, Period> limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::unique_lock<std::mutex> lock(mutex_);
    if (ready()) return true;
    Waiter& self = Enlist(ready);
    bool held = true;
    while (!ready()) {
      if (!Sleep(self, lock, until)) {
        held = ready();
        break;
      }
    }
    Dismiss(self);
    return held;
  }

  // Runs `read`, which changes nothing, under the lock; returns what it
  // returns.
  template <typename Fn>
  auto Read(Fn&& read) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return read();
  }

 private:
  using Clock = std::chrono::steady_clock;

  // A waiter, spinning or asleep: the changers look at its condition for
  // it. Kept for the next waiter once it is done, so that a changer may
  // notify it after letting go of the lock.
  struct Waiter {
    const void* context = nullptr;         // its ready(); guarded by mutex_
    bool (*holds)(const void*) = nullptr;  // guarded by mutex_
    bool asleep = false;                   // guarded by mutex_
    std::atomic<bool> woken{false};        // set under mutex_ once ready() held; spun on without it
    std::condition_variable wake;
  };

  template <typename Fn>
  auto RunAndWake(std::unique_lock<std::mutex>& lock, Fn&& change) {
    if constexpr (std::is_void_v<decltype(change())>) {
      change();
      Wake(lock);
    } else {
      auto result = change();
      Wake(lock);
      return result;
    }
  }

  // Marks the waiters whose condition now holds, lets go of the lock, then
  // notifies those asleep.
  void Wake(std::unique_lock<std::mutex>& lock) {
    std::condition_variable* asleep[kNotifiedAfterUnlock];
    std::size_t count = 0;
    for (Waiter* waiter : waiting_) {
      if (waiter->woken.load(std::memory_order_relaxed) || !waiter->holds(waiter->context)) {
        continue;
      }
      waiter->woken.store(true, std::memory_order_release);
      if (!waiter->asleep) continue;
      if (count < kNotifiedAfterUnlock) {
        asleep[count++] = &waiter->wake;
      } else {
        waiter->wake.notify_one();
      }
    }
    lock.unlock();
    for (std::size_t i = 0; i < count; ++i) asleep[i]->notify_one();
  }

  template <typename Ready>
  void AwaitLocked(std::unique_lock<std::mutex>& lock, const Ready& ready) {
    if (ready()) return;
    Waiter& self = Enlist(ready);
    if (ready()) {
      Dismiss(self);
      return;
    }
    // Rule 6: a short look at the flag, without the lock.
    lock.unlock();
    const auto until = Clock::now() + kSpin;
    while (!self.woken.load(std::memory_order_acquire) && Clock::now() < until) Relax();
    lock.lock();
    while (!ready()) Sleep(self, lock, Clock::time_point::max());
    Dismiss(self);
  }

  // Sleeps until a changer wakes `self` (or `until`); false at `until`.
  bool Sleep(Waiter& self, std::unique_lock<std::mutex>& lock, Clock::time_point until) {
    self.woken.store(false, std::memory_order_relaxed);
    self.asleep = true;
    bool in_time = true;
    if (until == Clock::time_point::max()) {
      self.wake.wait(lock);
    } else {
      in_time = self.wake.wait_until(lock, until) == std::cv_status::no_timeout;
    }
    self.asleep = false;
    return in_time;
  }

  template <typename Ready>
  Waiter& Enlist(const Ready& ready) {
    if (idle_.empty()) {
      all_.push_back(std::make_unique<Waiter>());
      idle_.push_back(all_.back().get());
    }
    Waiter& self = *idle_.back();
    idle_.pop_back();
    self.context = &ready;
    self.holds = [](const void* c) { return (*static_cast<const Ready*>(c))(); };
    self.woken.store(false, std::memory_order_relaxed);
    self.asleep = false;
    waiting_.push_back(&self);
    // Rule 4: counted before the caller looks at ready().
    waiters_.fetch_add(1, std::memory_order_acq_rel);
    return self;
  }

  void Dismiss(Waiter& self) {
    waiters_.fetch_sub(1, std::memory_order_relaxed);
    for (auto& waiter : waiting_) {
      if (waiter == &self) {
        waiter = waiting_.back();
        waiting_.pop_back();
        break;
      }
    }
    idle_.push_back(&self);
  }

  static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  static constexpr std::size_t kNotifiedAfterUnlock = 16;

  std::mutex mutex_;
  std::vector<std::unique_ptr<Waiter>> all_;  // every waiter this monitor had; guarded by mutex_
  std::vector<Waiter*> waiting_;              // those spinning or asleep now; guarded by mutex_
  std::vector<Waiter*> idle_;                 // those free for the next waiter; guarded by mutex_
  // How many are in waiting_: counted under mutex_, read by Publish without
  // it (rule 4).
  std::atomic<std::size_t> waiters_{0};
};

}  // namespace ordnerpack
