// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/application_identity.h"

#include <QApplication>

#include "ordnerpack/version.h"
#include "platform/ui/user_dialogs.h"

namespace ordnerpack {

// The setters store process-wide values in Qt, so one call serves all windows created afterwards
// and no window is passed in.
void SetApplicationIdentity() {
  QApplication::setApplicationName(ApplicationTitle());
  QApplication::setOrganizationName(QStringLiteral("Ordnerpack"));
  QApplication::setDesktopFileName(QString::fromUtf8(kApplicationId));
}

}  // namespace ordnerpack
