// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ordnerpack {

// Names the running program to the desktop, so that a dock or task bar pairs
// its window with the desktop entry: on X11 the class part of the window's
// WM_CLASS is the application name (the desktop entry's StartupWMClass), on
// Wayland the app_id is the desktop file's name. Call after QApplication is
// made and before the first window is shown.
void SetApplicationIdentity();

}  // namespace ordnerpack
