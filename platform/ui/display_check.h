// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the window can be shown at all, asked before Qt starts: Qt itself
// aborts with a core dump when its platform cannot reach a screen.
#pragma once

#include <string>
#include <vector>

namespace ordnerpack {

// True when the windowing platform Qt will use (the "-platform" argument,
// else QT_QPA_PLATFORM, else X11 or Wayland) can reach its display server.
// Platforms that need none (offscreen, minimal, vnc, ...) count as reachable.
bool ScreenReachable(const std::vector<std::string>& arguments);

}  // namespace ordnerpack
