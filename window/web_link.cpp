// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/web_link.h"

#include <QUrl>

#include "platform/ui/user_dialogs.h"

namespace ordnerpack {

QString WithHttpScheme(QString sURL) {
  if (!sURL.startsWith(QStringLiteral("http://"), Qt::CaseSensitive)) {
    sURL.prepend(QStringLiteral("http://"));
  }
  return sURL;
}

void OpenLink(QString sURL) {
  SetWaitPointer();
  CurrentDialogs().OpenUrl(QUrl(WithHttpScheme(std::move(sURL)), QUrl::StrictMode));
  SetDefaultPointer();
}

}  // namespace ordnerpack
