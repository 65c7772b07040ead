// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/shown_path.h"

#include <QFile>

#include "platform/text/codepage.h"

namespace ordnerpack {

// Turns window paths into file-name bytes through Qt; Shown sends those through DisplayName and
// reads UTF-8 back.
std::string ToNative(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString Shown(const QString& path) { return QString::fromStdString(DisplayName(ToNative(path))); }

}  // namespace ordnerpack
