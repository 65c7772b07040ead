// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of a run that is stopped or fails, the same in every window.
// Plain C++, no toolkit: paths come in as the messages show them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text/translate.h"

namespace ordnerpack {

inline std::string StopQuestionText() {
  // TRANSLATORS: question while a run goes on; its buttons are the system's
  // Yes and No.
  return Tr("Der Vorgang läuft noch. Abbrechen?");
}

inline std::string OutOfMemoryText() {
  return Tr("Für diesen Vorgang reicht der Arbeitsspeicher nicht aus.");
}

// What a stopped pack has left of the archive `shown_archive`.
inline std::string PackStoppedDetail(bool archive_exists, const std::string& shown_archive) {
  if (archive_exists) {
    return Format(
        // TRANSLATORS: after "Das Packen wurde abgebrochen."; %1 is the archive file's path.
        Tr("Es wurde kein neues Archiv geschrieben; die Archivdatei %1 ist unverändert."),
        {shown_archive});
  }
  // TRANSLATORS: after "Das Packen wurde abgebrochen."; %1 is the archive file's path.
  return Format(Tr("Die Archivdatei %1 wurde nicht geschrieben."), {shown_archive});
}

// What a stopped unpack has written into `shown_folder`: `done` files of
// `total`, as its last progress report said.
inline std::string UnpackStoppedDetail(std::int32_t done, std::int32_t total,
                                       const std::string& shown_folder) {
  // Stopped inside the first file: nothing was finished, and nothing counted.
  if (done == 0) {
    // TRANSLATORS: after "Das Entpacken wurde abgebrochen."; %1 is the destination folder.
    return Format(Tr("Es wurde keine Datei nach %1 geschrieben."), {shown_folder});
  }
  return Format(
      TrN(
          // TRANSLATORS: after "Das Entpacken wurde abgebrochen."; %1 files of %2
          // were written into the folder %3.
          "%1 von %2 Dateien wurden nach %3 geschrieben.",
          "%1 von %2 Dateien wurden nach %3 geschrieben.", static_cast<unsigned long>(total)),
      {std::to_string(done), std::to_string(total), shown_folder});
}

}  // namespace ordnerpack
