// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: arbitrary bytes as an archive, listed and read with
// every content from memory, as from a file and as from a stream, and
// checked against an independent reading of the bytes (archive_check.h).
// Any failure must be an Error, never a crash; a broken promise aborts with
// what went wrong.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/archive_check.h"

// Undefined behaviour is a finding like a crash, not a line in the log.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string problem = ordnerpack::fuzzing::CheckReading(bytes);
  if (!problem.empty()) {
    std::fprintf(stderr, "archive_reader_fuzzer: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
