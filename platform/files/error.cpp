// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/error.h"

#include <cerrno>
#include <cstring>

#include "platform/files/translate.h"

namespace ordnerpack {

// The reasons end a message after a colon, as in
// "Die Datei »a.txt« kann nicht gelesen werden: Zugriff verweigert."
std::string SystemErrorText(int errnum) {
  switch (errnum) {
    case ENOENT:
      return Tr("Datei oder Verzeichnis nicht gefunden");
    case EACCES:
      return Tr("Zugriff verweigert");
    case EPERM:
      return Tr("Vorgang nicht zulässig");
    case ENOSPC:
      return Tr("Auf dem Datenträger ist kein Speicherplatz mehr frei");
    case EDQUOT:
      return Tr("Das Speicherkontingent ist erschöpft");
    case EFBIG:
      return Tr("Die Datei wird zu groß");
    case EISDIR:
      return Tr("Ist ein Verzeichnis");
    case ENOTDIR:
      return Tr("Ist kein Verzeichnis");
    case EROFS:
      return Tr("Das Dateisystem ist schreibgeschützt");
    case EEXIST:
      return Tr("Die Datei existiert bereits");
    case ENAMETOOLONG:
      return Tr("Der Dateiname ist zu lang");
    case EIO:
      return Tr("Ein-/Ausgabefehler");
    case EMFILE:
    case ENFILE:
      return Tr("Zu viele offene Dateien");
    case ENOMEM:
      return Tr("Nicht genügend Arbeitsspeicher");
    case ELOOP:
      return Tr("Zu viele Ebenen symbolischer Verknüpfungen");
    case EBUSY:
      return Tr("Gerät oder Ressource ist belegt");
    case ETXTBSY:
      return Tr("Die Datei wird gerade ausgeführt");
    case ENOTEMPTY:
      return Tr("Das Verzeichnis ist nicht leer");
    case EINVAL:
      return Tr("Ungültiges Argument");
    case ESTALE:
      return Tr("Veraltete Dateizugriffsnummer");
    default:
      // TRANSLATORS: an error the program has no words of its own for; %1 is
      // its number, %2 the system's English name for it.
      return Format(Tr("Systemfehler %1 (%2)"), {std::to_string(errnum), std::strerror(errnum)});
  }
}

std::string Quoted(const std::string& name) {
  // TRANSLATORS: the quotation marks around every file name and value in
  // messages.
  return Format(Tr("»%1«"), {name});
}

void ThrowSystemError(const std::string& what, int errnum) {
  throw Error(what + ": " + SystemErrorText(errnum) + ".");
}

}  // namespace ordnerpack
