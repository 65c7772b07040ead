// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of error.h that are the same on every system; SystemErrorText
// speaks each system's own error numbers.
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {

std::string Quoted(const std::string& name) {
  // TRANSLATORS: the quotation marks around every file name and value in
  // messages.
  return Format(Tr("»%1«"), {name});
}

void ThrowSystemError(const std::string& what, int errnum) {
  throw Error(what + ": " + SystemErrorText(errnum) + ".");
}

}  // namespace ordnerpack
