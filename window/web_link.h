// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace ordnerpack {

// "http://" in front unless the address already starts with it (exactly).
QString WithHttpScheme(const QString& sURL);

// Opens the address in the default browser, with the wait pointer meanwhile.
void OpenLink(const QString& sURL);

}  // namespace ordnerpack
