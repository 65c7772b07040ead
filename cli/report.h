// SPDX-License-Identifier: GPL-3.0-or-later
// How ordnerpack-cli reports: its exit statuses, and its lines on stderr,
// each beginning with the program's name.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace ordnerpack::cli {

constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr const char* kProgram = "ordnerpack-cli";

// A wrong call: says what is wrong; exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "ordnerpack-cli: <text>" on stderr.
void PrintError(const std::string& text);

// The success line goes to stdout, or to stderr when stdout carries the
// archive; none with -q.
void PrintSuccess(bool quiet, const std::string& line, bool to_stderr);

// "»a«, »b«": the names quoted and escaped, separated by commas.
std::string JoinQuoted(const std::vector<std::string>& names);

}  // namespace ordnerpack::cli
