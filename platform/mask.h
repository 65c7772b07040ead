// File masks with the wildcards * and ?, matched the way Windows users know:
// case-insensitive, "*.*" and "name.*" also match names without a dot, a
// trailing "." matches only names without a dot, an empty mask matches all.
#pragma once

#include <string>

namespace ordnerpack {

// Throws Error when the mask names a folder (holds "/" or "\").
void CheckMask(const std::string& mask);

// Both arguments are UTF-8; malformed bytes compare as themselves.
bool MatchesMask(const std::string& name, const std::string& mask);

}  // namespace ordnerpack
