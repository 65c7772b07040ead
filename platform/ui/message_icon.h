// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ordnerpack {

// The icon of a message box: completion messages and failures.
enum class MessageIcon { Information, Critical };

}  // namespace ordnerpack
