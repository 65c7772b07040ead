// SPDX-License-Identifier: GPL-3.0-or-later
// SystemErrorText for the error codes of Windows (GetLastError).
#include <windows.h>

#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {
namespace {

// Codes that MinGW's headers do not name.
constexpr DWORD kVirusInfected = 225;       // ERROR_VIRUS_INFECTED
constexpr DWORD kVirusDeleted = 226;        // ERROR_VIRUS_DELETED
constexpr DWORD kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED

}  // namespace

// The reasons end a message after a colon, as in
// "Die Datei »a.txt« kann nicht gelesen werden: Zugriff verweigert."
std::string SystemErrorText(int errnum) {
  // The codes that file, console and process calls return, so that no text
  // in the system's own language reaches a message; where a POSIX system
  // says the same, the words are the same.
  switch (static_cast<DWORD>(errnum)) {
    case ERROR_FILE_NOT_FOUND:
      return Tr("Datei oder Verzeichnis nicht gefunden");
    case ERROR_PATH_NOT_FOUND:
      return Tr("Der Pfad wurde nicht gefunden");
    case ERROR_TOO_MANY_OPEN_FILES:
      return Tr("Zu viele offene Dateien");
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
      return Tr("Zugriff verweigert");
    case ERROR_INVALID_HANDLE:
      return Tr("Das Handle ist ungültig");
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return Tr("Nicht genügend Arbeitsspeicher");
    case ERROR_INVALID_DRIVE:
      return Tr("Das Laufwerk wurde nicht gefunden");
    case ERROR_NOT_SAME_DEVICE:
      return Tr("Die Datei kann nicht auf ein anderes Laufwerk verschoben werden");
    case ERROR_WRITE_PROTECT:
      return Tr("Das Dateisystem ist schreibgeschützt");
    case ERROR_NOT_READY:
      return Tr("Das Gerät ist nicht bereit");
    case ERROR_CRC:
      return Tr("Datenfehler (zyklische Redundanzprüfung)");
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return Tr("Ein-/Ausgabefehler");
    case ERROR_SHARING_VIOLATION:
      return Tr("Die Datei wird von einem anderen Prozess verwendet");
    case ERROR_LOCK_VIOLATION:
      return Tr("Ein anderer Prozess hat einen Teil der Datei gesperrt");
    case ERROR_HANDLE_EOF:
      return Tr("Das Ende der Datei wurde erreicht");
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return Tr("Auf dem Datenträger ist kein Speicherplatz mehr frei");
    case kDiskQuotaExceeded:
      return Tr("Das Speicherkontingent ist erschöpft");
    case ERROR_NOT_SUPPORTED:
      return Tr("Der Vorgang wird nicht unterstützt");
    case ERROR_BAD_NETPATH:
      return Tr("Der Netzwerkpfad wurde nicht gefunden");
    case ERROR_BAD_NET_NAME:
      return Tr("Der Netzwerkname wurde nicht gefunden");
    case ERROR_NETNAME_DELETED:
      return Tr("Der Netzwerkname ist nicht mehr verfügbar");
    case ERROR_UNEXP_NET_ERR:
      return Tr("Unerwarteter Netzwerkfehler");
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return Tr("Die Datei existiert bereits");
    case ERROR_INVALID_PARAMETER:
      return Tr("Ungültiges Argument");
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return Tr("Die Gegenseite hat die Pipe geschlossen");
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return Tr("Der Dateiname ist zu lang");
    case ERROR_INVALID_NAME:
      return Tr("Der Dateiname, der Ordnername oder die Bezeichnung des Datenträgers ist ungültig");
    case ERROR_BAD_PATHNAME:
      return Tr("Der Pfad ist ungültig");
    case ERROR_DIR_NOT_EMPTY:
      return Tr("Das Verzeichnis ist nicht leer");
    case ERROR_BUSY:
      return Tr("Gerät oder Ressource ist belegt");
    case ERROR_DIRECTORY:
      return Tr("Ist kein Verzeichnis");
    case kVirusInfected:
    case kVirusDeleted:
      return Tr("Die Virenprüfung hat in der Datei einen Virus gefunden");
    case ERROR_OPERATION_ABORTED:
    case ERROR_REQUEST_ABORTED:
      return Tr("Der Vorgang wurde abgebrochen");
    case ERROR_FILE_INVALID:
      return Tr("Der Datenträger der Datei wurde geändert; die geöffnete Datei gilt nicht mehr");
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      return Tr("Die zu ersetzende Datei lässt sich nicht entfernen");
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      return Tr("Die neue Datei lässt sich nicht an ihren Platz bringen");
    case ERROR_PRIVILEGE_NOT_HELD:
      return Tr("Vorgang nicht zulässig");
    case ERROR_NO_SYSTEM_RESOURCES:
      return Tr("Nicht genügend Systemressourcen");
    case ERROR_FILE_CORRUPT:
    case ERROR_DISK_CORRUPT:
      return Tr("Die Datei oder der Datenträger ist beschädigt und nicht lesbar");
    case ERROR_CANT_ACCESS_FILE:
      return Tr("Das System kann auf die Datei nicht zugreifen");
    case ERROR_CANT_RESOLVE_FILENAME:
      return Tr("Zu viele Ebenen symbolischer Verknüpfungen");
    default:
      // TRANSLATORS: %1 is an error number the system has no name for.
      return Format(Tr("Unbekannter Systemfehler %1"), {std::to_string(errnum)});
  }
}

// A thread the system refuses comes as an errno value (the C runtime's
// threads), a failed system call as a Windows error code.
std::string SystemFailureText(const std::system_error& failure) {
  const std::error_code& code = failure.code();
  std::string reason;
  if (code.category() == std::system_category()) {
    reason = SystemErrorText(code.value());
  } else if (code == std::errc::resource_unavailable_try_again) {
    reason = Tr("Die Ressource ist vorübergehend nicht verfügbar");
  } else if (code == std::errc::not_enough_memory) {
    reason = Tr("Nicht genügend Arbeitsspeicher");
  } else {
    reason = code.message();
  }
  return Format(
      // TRANSLATORS: %1 is the system's reason, such as "Die Ressource ist vorübergehend nicht
      // verfügbar".
      Tr("Der Vorgang ist am System gescheitert: %1."), {reason});
}

}  // namespace ordnerpack
