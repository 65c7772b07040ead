// SPDX-License-Identifier: GPL-3.0-or-later
// The failures that belong to the archive operations themselves; every other
// failure is a plain Error or a CancelledError from the file services.
#pragma once

#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {

// The archive to unpack is not there; its message is the one a user sees.
class ArchiveMissingError : public Error {
 public:
  ArchiveMissingError() : Error(Tr("Das Archiv existiert nicht!")) {}
};

}  // namespace ordnerpack
