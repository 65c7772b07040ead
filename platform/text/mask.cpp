// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/mask.h"

#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {
namespace {

// Simple case folding for the scripts German users meet in file names:
// Latin-1, Latin Extended-A, Greek and Cyrillic.
char32_t FoldCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c < 0x80) return c;
  // 0xD7 is the multiplication sign, which has no case, and ß (0xDF) lies just past the range and
  // stays.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  // In these ranges capitals are even and their small letters follow: 0x100 and 0x101 both give
  // 0x101.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
  // Here the parity is reversed, with odd capitals: 0x139 becomes 0x13A, and 0x13A stays.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  // This block's small letters lie 0x50 further on: 0x401 becomes 0x451.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

std::u32string ToFoldedCodePoints(const std::string& text) {
  std::u32string points;
  if (auto decoded = DecodeUtf8(text)) {
    points = std::move(*decoded);
  } else {
    // One malformed byte switches the whole text to one element per byte, so "?" then stands for a
    // byte, even within an otherwise valid "ä".
    for (char c : text) points.push_back(static_cast<unsigned char>(c));
  }
  for (auto& c : points) c = FoldCase(c);
  return points;
}

// Classic wildcard match with one backtracking point for the latest '*'.
bool Glob(const std::u32string& name, const std::u32string& mask) {
  std::size_t n = 0, m = 0;
  std::size_t star = std::u32string::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == U'?' || mask[m] == name[n])) {
      ++n, ++m;
    } else if (m < mask.size() && mask[m] == U'*') {
      star = m++;
      resume = n;
    } else if (star != std::u32string::npos) {
      // Lets the latest star take one more character and retries the rest. For "aab" against
      // "*ab", the first try fails at the second "a"; with the star holding "a", "ab" fits.
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == U'*') ++m;
  // The name is used up, so whatever is left of the mask besides stars has nothing to match.
  return m == mask.size();
}

bool HasDot(const std::u32string& s) { return s.find(U'.') != std::u32string::npos; }

bool EndsWith(const std::u32string& s, const std::u32string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void CheckMask(const std::string& mask) {
  // Both separators are refused on every system, even where a backslash may be part of a name.
  if (mask.find('/') != std::string::npos || mask.find('\\') != std::string::npos) {
    // TRANSLATORS: %1 is the quoted file mask, such as "*.txt".
    throw Error(Format(Tr("Die Datei-Maske %1 ist ungültig: Sie darf kein Verzeichnis enthalten "
                          "(\"/\" oder \"\\\")."),
                       {Quoted(DisplayName(mask))}));
  }
}

FileMask::FileMask(const std::string& mask) : pattern_(ToFoldedCodePoints(mask)) {
  CheckMask(mask);
  // "", "*" and "*.*" take every name; most packs use one of them.
  matches_all_ = pattern_.empty() || pattern_ == U"*" || pattern_ == U"*.*";
  if (EndsWith(pattern_, U".*")) {
    tail_ = Tail::kDotStar;
    stem_ = pattern_.substr(0, pattern_.size() - 2);
  } else if (EndsWith(pattern_, U".")) {
    // "*." and "*..": the trailing dots stand for "no extension".
    tail_ = Tail::kDot;
    // For "*.." the last character that is no dot is at index 0, so the stem is "*". For "." the
    // search returns npos, and npos + 1 wraps to 0, an empty stem.
    stem_ = pattern_.substr(0, pattern_.find_last_not_of(U'.') + 1);
  }
}

bool FileMask::Matches(const std::string& name) const {
  if (matches_all_) return true;
  const auto n = ToFoldedCodePoints(name);
  switch (tail_) {
    case Tail::kDotStar:
      // "readme" matches "readme.*" through the stem "readme". The stem counts only for names
      // without a dot, so "x.tar" does not match "x.tar.*".
      return Glob(n, pattern_) || (!HasDot(n) && Glob(n, stem_));
    case Tail::kDot:
      return !HasDot(n) && Glob(n, stem_);
    case Tail::kPlain:
      break;
  }
  return Glob(n, pattern_);
}

// Folds and checks the mask anew on each call; a loop over many names should keep one FileMask
// instead.
bool MatchesMask(const std::string& name, const std::string& mask) {
  return FileMask(mask).Matches(name);
}

}  // namespace ordnerpack
