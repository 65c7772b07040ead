// SPDX-License-Identifier: GPL-3.0-or-later
// The compiled catalogs of po/, built into the program (by
// cmake/EmbeddedCatalogs.cmake), for there is no gettext on Windows to find
// them in a folder.
#pragma once

#include <cstddef>

namespace ordnerpack::win32 {

struct EmbeddedCatalog {
  const char* language;  // "en"
  const unsigned char* bytes;
  std::size_t size;
};

extern const EmbeddedCatalog kEmbeddedCatalogs[];
extern const std::size_t kEmbeddedCatalogCount;

}  // namespace ordnerpack::win32
