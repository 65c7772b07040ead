// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/report.h"

#include <cstdio>

#include "platform/files/codepage.h"
#include "platform/files/error.h"

namespace ordnerpack::cli {

void PrintError(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
}

void PrintSuccess(bool quiet, const std::string& line, bool to_stderr) {
  if (quiet) return;
  std::fprintf(to_stderr ? stderr : stdout, "%s\n", line.c_str());
}

std::string JoinQuoted(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += Quoted(DisplayName(name));
  }
  return joined;
}

}  // namespace ordnerpack::cli
