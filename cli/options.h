// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of ordnerpack-cli read into Options, its help and its
// short usage.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ordnerpack::cli {

// "-" as ARCHIV: standard output for pack, standard input for unpack and list.
constexpr const char* kStandardStream = "-";

enum class OldFiles { kReplace, kKeepAndSay, kSkipSilently };

struct Options {
  bool quiet = false;
  bool verbose = false;
  bool help = false;
  bool version = false;
  std::string mask = "*.*";
  bool mask_given = false;
  OldFiles old_files = OldFiles::kReplace;
  bool parents = false;
  std::vector<std::string> operands;  // the command and its operands
  // The operands right after the last mask's value, up to the next option
  // or "-": where a shell puts the rest of an unquoted mask.
  std::vector<std::string> after_mask;
};

// Options may stand before and after the command; "--" ends them. Throws
// UsageError for an unknown option, a missing value and options that
// exclude each other.
Options ParseOptions(int argc, char** argv);

// The answer to --help, in the user's language.
const char* HelpText();

// The problem, then the short usage, on stderr; returns the exit status.
int ReportUsage(const std::string& problem);

// The command's operands: at least `least` of them (the command counted);
// `what` names them, an untranslated text of the catalog.
void ExpectOperands(const std::vector<std::string>& args, std::size_t least, const char* what);

// An empty operand (an unset shell variable) would be read as the root
// folder: a wrong call, never "/". `name` is an untranslated text.
void ExpectNotEmpty(const std::string& operand, const char* name);

}  // namespace ordnerpack::cli
