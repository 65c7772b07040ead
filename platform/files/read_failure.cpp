// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/read_failure.h"

#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {

std::string ReadFailedText(const char* noun, const std::string& shown) {
  // TRANSLATORS: %1 is what is meant, such as "Die Datei" or "Die
  // Archivdatei", %2 its quoted name.
  return Format(Tr("%1 %2 kann nicht gelesen werden"), {Tr(noun), Quoted(DisplayName(shown))});
}

void ThrowShortRead(const std::string& read_failed) {
  // TRANSLATORS: %1 says which file cannot be read.
  throw Error(Format(Tr("%1: Die Datei ist kürzer als erwartet."), {read_failed}));
}

void ThrowStopped() { throw CancelledError(Tr("Das Warten auf weitere Daten wurde abgebrochen.")); }

}  // namespace ordnerpack
