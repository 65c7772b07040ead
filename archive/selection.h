// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "platform/text/mask.h"

namespace ordnerpack {

// The entries a caller asked for by name or mask ("brief.txt", "*.doc"),
// matched by the rules of a file mask: * and ?, case-insensitive. No operand
// selects every entry. Remembers which operands matched an entry, so that
// the ones no entry matched can be named at the end.
class EntrySelection {
 public:
  EntrySelection() = default;
  // Throws Error for an operand that is no valid mask (one with a folder).
  explicit EntrySelection(const std::vector<std::string>& operands);

  // Whether `name` (a stored name, UTF-8) is selected; marks every operand
  // that matches it.
  bool Selects(const std::string& name);
  // The operands that matched no name so far, in the order given.
  std::vector<std::string> Unmatched() const;

 private:
  std::vector<std::string> operands_;
  std::vector<FileMask> masks_;
  std::vector<bool> matched_;
};

}  // namespace ordnerpack
