// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/report.h"

#include "platform/process/console.h"
#include "platform/text/codepage.h"
#include "platform/text/error.h"

namespace ordnerpack::cli {

void PrintError(const std::string& text) {
  // Callers pass the text without a line end; it is added here.
  WriteText(kStandardError, std::string(kProgram) + ": " + text + "\n");
}

void PrintSuccess(bool quiet, const std::string& line, bool to_stderr) {
  if (quiet) return;
  // Nothing is flushed here: Unpack calls FlushStandardOutput afterwards.
  WriteText(to_stderr ? kStandardError : kStandardOutput, line + "\n");
}

std::string JoinQuoted(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) {
    // Empty only before the first name, so commas stand just between names; no names give an empty
    // string.
    if (!joined.empty()) joined += ", ";
    joined += Quoted(DisplayName(name));
  }
  return joined;
}

}  // namespace ordnerpack::cli
