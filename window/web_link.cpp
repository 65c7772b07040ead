// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/web_link.h"

#include <QUrl>

#include "platform/ui/user_dialogs.h"
#include "window/web_address.h"

namespace ordnerpack {

QString WithHttpScheme(QString sURL) {
  return QString::fromStdString(AddressWithHttpScheme(sURL.toStdString()));
}

void OpenLink(QString sURL) {
  SetWaitPointer();
  CurrentDialogs().OpenUrl(QUrl(WithHttpScheme(std::move(sURL)), QUrl::StrictMode));
  SetDefaultPointer();
}

}  // namespace ordnerpack
