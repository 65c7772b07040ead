// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/selection.h"

namespace ordnerpack {

// Index i stands for the same operand in `operands_`, `masks_` and `matched_`; the methods below
// rely on that.
EntrySelection::EntrySelection(const std::vector<std::string>& operands)
    : operands_(operands), matched_(operands.size(), false) {
  masks_.reserve(operands.size());
  for (const auto& operand : operands) masks_.emplace_back(operand);
}

bool EntrySelection::Selects(const std::string& name) {
  // No operands means no restriction: every name is selected, and Unmatched stays empty.
  if (masks_.empty()) return true;
  bool selected = false;
  for (std::size_t i = 0; i < masks_.size(); ++i) {
    // Every operand is tried, so that each one that matches is marked.
    if (masks_[i].Matches(name)) {
      matched_[i] = true;
      selected = true;
    }
  }
  return selected;
}

// Marks accumulate over the calls of Selects, so the result is final only after the last name.
std::vector<std::string> EntrySelection::Unmatched() const {
  std::vector<std::string> unmatched;
  for (std::size_t i = 0; i < operands_.size(); ++i) {
    if (!matched_[i]) unmatched.push_back(operands_[i]);
  }
  return unmatched;
}

}  // namespace ordnerpack
