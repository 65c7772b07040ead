// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/concurrency/monitor.h"
#include "platform/concurrency/workers.h"

namespace ordnerpack {

// Runs `work` on a worker of its own and waits at most `limit` for its
// result; none when it takes longer. A worker that overruns is left to end
// by itself: it owns its copy of `work` and the place of the result, which
// the caller no longer looks at. Where the system refuses the worker, `work`
// runs on the caller's thread, however long it takes.
template <typename Result, typename Rep, typename Period>
std::optional<Result> ResultWithin(std::chrono::duration<Rep, Period> limit,
                                   std::function<Result()> work) {
  struct Shared {
    Monitor monitor;
    std::optional<Result> result;  // written by the worker; guarded by monitor
  };
  const auto shared = std::make_shared<Shared>();
  const bool started = StartDetached([shared, work] {
    Result result = work();
    shared->monitor.Change([&] { shared->result = std::move(result); });
  });
  if (!started) return work();
  const auto done = [&shared] { return shared->result.has_value(); };
  if (!shared->monitor.AwaitFor(done, limit)) return std::nullopt;
  return shared->monitor.Read([&shared] { return shared->result; });
}

}  // namespace ordnerpack
