// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: arbitrary bytes as an archive, read by list and by a
// full unpack into a fresh destination, and checked against an independent
// reading of the bytes (archive_check.h). Any failure must be an Error,
// never a crash; a broken promise aborts with what went wrong.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/archive_check.h"

namespace {

const std::string& Root() {
  static const std::string root = [] {
    char pattern[] = "/tmp/ordnerpack-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    return std::string(pattern);
  }();
  return root;
}

}  // namespace

// Undefined behaviour is a finding like a crash, not a line in the log.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string problem = ordnerpack::fuzzing::CheckArchive(bytes, Root());
  if (!problem.empty()) {
    std::fprintf(stderr, "archive_reader_fuzzer: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
