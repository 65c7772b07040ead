#pragma once

namespace ordnerpack {

// The icon of a message box: completion messages and failures.
enum class MessageIcon { Information, Critical };

}  // namespace ordnerpack
