// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace ordnerpack {

// Shows the folder browser with the prompt sTitle, modal to `owner` and
// starting in `start_folder` when that is given, and returns the chosen
// folder (no trailing "/" except for "/"), or "" when the user cancels.
QString ChooseFolder(const QString& sTitle, QWidget* owner,
                     const QString& start_folder = QString());

}  // namespace ordnerpack
