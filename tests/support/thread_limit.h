// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a piece of a test where the system refuses threads: in a child
// process whose real user is one of the test's own (2000000000 + pid) with a
// limit of processes (RLIMIT_NPROC), and without the capabilities that pass
// over that limit. Its effective user stays root, so it reaches the test's
// files as the test does. Root only.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace ordnerpack::testing {

// Runs `body` in such a child, where at most `threads` threads can be
// started beside its own; returns what `body` returns ("" when everything
// was as expected, else what was not), or a text naming how the child
// ended. None where the child cannot be set up so; `why_not` says why.
std::optional<std::string> WithThreadLimit(unsigned threads,
                                           const std::function<std::string()>& body,
                                           std::string& why_not);

// The threads of this process, as /proc shows them.
int ThreadsOfThisProcess();
// Whether, within a few seconds, the threads of this process are back to
// `before` (a joined thread may linger in /proc for a moment). A
// ThreadSanitizer build starts a thread of its own with the first thread
// of the process, which may come after `before` was counted.
bool ThreadsSettleAt(int before);

}  // namespace ordnerpack::testing
