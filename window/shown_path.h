// SPDX-License-Identifier: GPL-3.0-or-later
// Paths between the window's text and the file services' bytes.
#pragma once

#include <QString>
#include <string>

namespace ordnerpack {

// The path in the file system's own encoding.
std::string ToNative(const QString& path);

// A path as messages show it: control characters escaped.
QString Shown(const QString& path);

}  // namespace ordnerpack
