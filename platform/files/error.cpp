// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/error.h"

#include <cerrno>
#include <cstring>

namespace ordnerpack {

std::string SystemErrorText(int errnum) {
  switch (errnum) {
    case ENOENT:
      return "Datei oder Verzeichnis nicht gefunden";
    case EACCES:
      return "Zugriff verweigert";
    case EPERM:
      return "Vorgang nicht zulässig";
    case ENOSPC:
      return "Auf dem Datenträger ist kein Speicherplatz mehr frei";
    case EDQUOT:
      return "Das Speicherkontingent ist erschöpft";
    case EFBIG:
      return "Die Datei wird zu groß";
    case EISDIR:
      return "Ist ein Verzeichnis";
    case ENOTDIR:
      return "Ist kein Verzeichnis";
    case EROFS:
      return "Das Dateisystem ist schreibgeschützt";
    case EEXIST:
      return "Die Datei existiert bereits";
    case ENAMETOOLONG:
      return "Der Dateiname ist zu lang";
    case EIO:
      return "Ein-/Ausgabefehler";
    case EMFILE:
    case ENFILE:
      return "Zu viele offene Dateien";
    case ENOMEM:
      return "Nicht genügend Arbeitsspeicher";
    case ELOOP:
      return "Zu viele Ebenen symbolischer Verknüpfungen";
    case EBUSY:
      return "Gerät oder Ressource ist belegt";
    case ETXTBSY:
      return "Die Datei wird gerade ausgeführt";
    case ENOTEMPTY:
      return "Das Verzeichnis ist nicht leer";
    case EINVAL:
      return "Ungültiges Argument";
    case ESTALE:
      return "Veraltete Dateizugriffsnummer";
    default:
      return "Systemfehler " + std::to_string(errnum) + " (" + std::strerror(errnum) + ")";
  }
}

std::string Quoted(const std::string& name) { return "»" + name + "«"; }

void ThrowSystemError(const std::string& what, int errnum) {
  throw Error(what + ": " + SystemErrorText(errnum) + ".");
}

}  // namespace ordnerpack
