// SPDX-License-Identifier: GPL-3.0-or-later
// The window's texts from the program's catalog, and Qt's own parts (the
// standard buttons, the file dialogs, numbers and dates) in the same language.
#pragma once

#include <QString>

#include "platform/text/translate.h"

namespace ordnerpack {

// `text` from the catalog, as the window shows it.
inline QString QTr(const char* text) { return QString::fromUtf8(Tr(text)); }

// The form of `singular`/`plural` that fits `count`.
inline QString QTrN(const char* singular, const char* plural, unsigned long count) {
  return QString::fromUtf8(TrN(singular, plural, count));
}

// Qt's translation for the language the catalog chose (German when there is
// no catalog for the user's language), replacing one installed before, and
// QLocale's default from the user's locale; under C and POSIX it is German,
// as the texts are. False when Qt's translation is not installed.
bool InstallQtTranslation();

}  // namespace ordnerpack
