// SPDX-License-Identifier: GPL-3.0-or-later
// A caller that watches nothing and never stops a run, for the benchmarks and
// the fuzzer.
#pragma once

#include "archive/progress.h"

namespace ordnerpack::testing {

class QuietProgress : public Progress {
 public:
  void FileDone(std::int32_t /*done*/, std::int32_t /*total*/) override {}
  void Yield() override {}
  bool StopRequested() override { return false; }
};

}  // namespace ordnerpack::testing
