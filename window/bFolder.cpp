// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/bFolder.h"

#include <QApplication>

#include "platform/ui/user_dialogs.h"

namespace ordnerpack {

QString ChooseFolder(const QString& sTitle) {
  return CurrentDialogs().ExistingFolder(QApplication::activeWindow(), sTitle);
}

}  // namespace ordnerpack
