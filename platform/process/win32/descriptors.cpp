// SPDX-License-Identifier: GPL-3.0-or-later
// Windows has no limit of open handles that a run could reach.
#include "platform/process/descriptors.h"

namespace ordnerpack {

std::size_t FreeDescriptors(std::size_t enough) { return enough; }

}  // namespace ordnerpack
