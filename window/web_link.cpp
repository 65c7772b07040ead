// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/web_link.h"

#include <QUrl>

#include "platform/ui/user_dialogs.h"
#include "window/web_address.h"

namespace ordnerpack {

// Prepares and opens web addresses: the text goes through UTF-8 to the shared prefix check, and
// OpenLink parses the result strictly.
QString WithHttpScheme(const QString& sURL) {
  return QString::fromStdString(AddressWithHttpScheme(sURL.toStdString()));
}

void OpenLink(const QString& sURL) {
  SetWaitPointer();
  CurrentDialogs().OpenUrl(QUrl(WithHttpScheme(sURL), QUrl::StrictMode));
  SetDefaultPointer();
}

}  // namespace ordnerpack
