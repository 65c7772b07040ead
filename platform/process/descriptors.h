// SPDX-License-Identifier: GPL-3.0-or-later
// How many files this process may still open. Under a low limit of open
// files (ulimit -n) the helpers of a run that each hold a descriptor are
// fewer, or none, so that the run itself still has the descriptors it needs.
#pragma once

#include <cstddef>

namespace ordnerpack {

// The descriptors still free below the limit of open files, but at most
// `enough`: where the limit is far above that, nothing is counted.
std::size_t FreeDescriptors(std::size_t enough);

}  // namespace ordnerpack
