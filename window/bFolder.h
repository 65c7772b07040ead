// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace ordnerpack {

// Shows the folder browser with the prompt sTitle, modal to the active
// window, and returns the chosen folder (no trailing "/" except for "/"), or
// "" when the user cancels.
QString ChooseFolder(const QString& sTitle);

}  // namespace ordnerpack
