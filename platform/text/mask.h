// SPDX-License-Identifier: GPL-3.0-or-later
// File masks with the wildcards * and ?, matched the way Windows users know:
// case-insensitive, "*.*" and "name.*" also match names without a dot, a
// trailing "." matches only names without a dot, an empty mask matches all.
#pragma once

#include <string>

namespace ordnerpack {

// Throws Error when the mask names a folder (holds "/" or "\").
void CheckMask(const std::string& mask);

// A mask prepared once for matching many names; throws Error as CheckMask
// does. Names and mask are UTF-8; malformed bytes compare as themselves.
class FileMask {
 public:
  explicit FileMask(const std::string& mask);
  bool Matches(const std::string& name) const;

 private:
  enum class Tail { kPlain, kDotStar, kDot };
  bool matches_all_ = false;
  Tail tail_ = Tail::kPlain;
  std::u32string pattern_;  // folded
  std::u32string stem_;     // the pattern without its ".*" or "." tail
};

bool MatchesMask(const std::string& name, const std::string& mask);

}  // namespace ordnerpack
