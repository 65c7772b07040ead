// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ordnerpack {

// Lets screen readers know the window's own kinds of control: the progress
// box as a progress bar with its value, the logo and the web address as
// links that can be pressed. Safe to call more than once.
void InstallAccessibility();

}  // namespace ordnerpack
