#include "window/bFolder.h"

#include <QApplication>

#include "platform/user_dialogs.h"

namespace ordnerpack {

QString ChooseFolder(const QString& sTitle) {
  return CurrentDialogs().ExistingFolder(QApplication::activeWindow(), sTitle);
}

}  // namespace ordnerpack
