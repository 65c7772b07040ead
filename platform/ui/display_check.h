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
// The libraries asked say nothing on stderr: the caller speaks for them.
bool ScreenReachable(const std::vector<std::string>& arguments);

// What the window finds before Qt starts: a screen it can use, none at all,
// or a display server that answers while Qt's platform plugin for it is not
// installed (then `display` names it, "Wayland" or "X11", and `package` the
// Debian package that holds the plugin).
struct ScreenFinding {
  enum class State { kUsable, kNone, kPluginMissing };
  State state = State::kNone;
  std::string display;
  std::string package;
};
ScreenFinding FindScreen(const std::vector<std::string>& arguments);

// Whether Qt's platform plugin `file_name` (such as "libqwayland-generic.so")
// lies in one of `platform_folders`.
bool PlatformPluginInstalled(const std::vector<std::string>& platform_folders,
                             const std::string& file_name);

// The folders Qt loads its platform plugins from: QT_QPA_PLATFORM_PLUGIN_PATH,
// "platforms" in each folder of QT_PLUGIN_PATH and in Qt's own plugin folder.
std::vector<std::string> PlatformPluginFolders();

}  // namespace ordnerpack
