// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>

#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {

// The reasons end a message after a colon, as in
// "Die Datei »a.txt« kann nicht gelesen werden: Zugriff verweigert."
std::string SystemErrorText(int errnum) {
  // Every number the system can return, so that no text of the system's own
  // language reaches a message.
  switch (errnum) {
    // The texts carry no full stop, because ThrowSystemError and SystemFailureText put their own
    // after them. EPERM is about an operation that needs ownership or privilege, whereas EACCES
    // below is about missing access rights, hence two texts.
    case EPERM:
      return Tr("Vorgang nicht zulässig");
    case ENOENT:
      return Tr("Datei oder Verzeichnis nicht gefunden");
    case ESRCH:
      return Tr("Prozess nicht gefunden");
    // A signal arrived while a call was blocking; the call can usually be repeated.
    case EINTR:
      return Tr("Systemaufruf unterbrochen");
    case EIO:
      return Tr("Ein-/Ausgabefehler");
    case ENXIO:
      return Tr("Gerät oder Adresse nicht gefunden");
    case E2BIG:
      return Tr("Die Argumentliste ist zu lang");
    case ENOEXEC:
      return Tr("Kein ausführbares Dateiformat");
    case EBADF:
      return Tr("Ungültiger Dateideskriptor");
    case ECHILD:
      return Tr("Kein Kindprozess vorhanden");
    // On Linux EWOULDBLOCK is the same number, so a label of its own would be a duplicate case and
    // not compile. A thread that the system refuses to start also reports EAGAIN, which then
    // arrives here through SystemFailureText.
    case EAGAIN:
      return Tr("Die Ressource ist vorübergehend nicht verfügbar");
    case ENOMEM:
      return Tr("Nicht genügend Arbeitsspeicher");
    case EACCES:
      return Tr("Zugriff verweigert");
    case EFAULT:
      return Tr("Ungültige Adresse");
    case ENOTBLK:
      return Tr("Ein Blockgerät wird benötigt");
    case EBUSY:
      return Tr("Gerät oder Ressource ist belegt");
    case EEXIST:
      return Tr("Die Datei existiert bereits");
    // Comes from rename as well as link: neither can cross a mount point, so such a move has to
    // copy the data instead.
    case EXDEV:
      return Tr("Die Verknüpfung würde über Dateisystemgrenzen reichen");
    case ENODEV:
      return Tr("Gerät nicht gefunden");
    case ENOTDIR:
      return Tr("Ist kein Verzeichnis");
    case EISDIR:
      return Tr("Ist ein Verzeichnis");
    case EINVAL:
      return Tr("Ungültiges Argument");
    // Two limits share one text: ENFILE is the limit of the whole system, EMFILE that of this
    // process.
    case ENFILE:
    case EMFILE:
      return Tr("Zu viele offene Dateien");
    // Despite its name, this is what ioctl reports for any descriptor that does not support the
    // request, so the text speaks of the control command and not of a terminal.
    case ENOTTY:
      return Tr("Dieser Steuerbefehl passt nicht zum Gerät");
    case ETXTBSY:
      return Tr("Die Datei wird gerade ausgeführt");
    // The size limit of a file or of the process, as distinct from a full disk (ENOSPC) and a
    // used-up quota (EDQUOT), which have texts of their own.
    case EFBIG:
      return Tr("Die Datei wird zu groß");
    case ENOSPC:
      return Tr("Auf dem Datenträger ist kein Speicherplatz mehr frei");
    case ESPIPE:
      return Tr("Unzulässige Positionierung");
    case EROFS:
      return Tr("Das Dateisystem ist schreibgeschützt");
    case EMLINK:
      return Tr("Zu viele harte Verknüpfungen");
    // Seen only where SIGPIPE is ignored, blocked or handled; by default that signal ends the
    // process before write can return.
    case EPIPE:
      return Tr("Die Gegenseite hat die Pipe geschlossen");
    case EDOM:
      return Tr("Das Argument liegt außerhalb des Definitionsbereichs");
    case ERANGE:
      return Tr("Das Ergebnis liegt außerhalb des darstellbaren Bereichs");
    // Thread functions report this too, for instance when a thread tries to join itself, and
    // std::system_error carries it to SystemFailureText.
    case EDEADLK:
      return Tr("Eine Verklemmung wurde vermieden");
    case ENAMETOOLONG:
      return Tr("Der Dateiname ist zu lang");
    case ENOLCK:
      return Tr("Keine Sperren verfügbar");
    case ENOSYS:
      return Tr("Die Funktion ist nicht implementiert");
    case ENOTEMPTY:
      return Tr("Das Verzeichnis ist nicht leer");
    case ELOOP:
      return Tr("Zu viele Ebenen symbolischer Verknüpfungen");
    case ENOMSG:
      return Tr("Keine Nachricht der gewünschten Art");
    case EIDRM:
      return Tr("Die Kennung wurde entfernt");
    // Many of the numbers from here on are defined by Linux and not by POSIX, so this switch needs
    // the Linux <cerrno>. The cases follow the Linux numbering, but their order has no effect.
    case ECHRNG:
      return Tr("Die Kanalnummer liegt außerhalb des gültigen Bereichs");
    case EL2NSYNC:
      return Tr("Ebene 2 nicht synchronisiert");
    case EL3HLT:
      return Tr("Ebene 3 angehalten");
    case EL3RST:
      return Tr("Ebene 3 zurückgesetzt");
    case ELNRNG:
      return Tr("Die Verknüpfungsnummer liegt außerhalb des gültigen Bereichs");
    case EUNATCH:
      return Tr("Der Protokolltreiber ist nicht angebunden");
    case ENOCSI:
      return Tr("Keine CSI-Struktur verfügbar");
    case EL2HLT:
      return Tr("Ebene 2 angehalten");
    case EBADE:
      return Tr("Ungültiger Austausch");
    case EBADR:
      return Tr("Ungültiger Anforderungsdeskriptor");
    case EXFULL:
      return Tr("Der Austausch ist voll");
    case ENOANO:
      return Tr("Kein Anode");
    case EBADRQC:
      return Tr("Ungültiger Anforderungscode");
    case EBADSLT:
      return Tr("Ungültiger Platz");
    case EBFONT:
      return Tr("Ungültiges Format der Schriftdatei");
    case ENOSTR:
      return Tr("Das Gerät ist kein Stream");
    // Linux also returns this when a file lacks the extended attribute asked for.
    case ENODATA:
      return Tr("Keine Daten verfügbar");
    case ETIME:
      return Tr("Der Zeitgeber ist abgelaufen");
    case ENOSR:
      return Tr("Keine Stream-Ressourcen mehr frei");
    case ENONET:
      return Tr("Der Rechner ist nicht im Netzwerk");
    case ENOPKG:
      return Tr("Das Paket ist nicht installiert");
    case EREMOTE:
      return Tr("Das Objekt liegt auf einem entfernten Rechner");
    case ENOLINK:
      return Tr("Die Verbindung wurde getrennt");
    case EADV:
      return Tr("Fehler bei der Bekanntgabe");
    case ESRMNT:
      return Tr("Fehler beim Einhängen auf dem entfernten Rechner");
    case ECOMM:
      return Tr("Kommunikationsfehler beim Senden");
    case EPROTO:
      return Tr("Protokollfehler");
    case EMULTIHOP:
      return Tr("Ein Multihop-Zugriff wurde versucht");
    case EDOTDOT:
      return Tr("RFS-spezifischer Fehler");
    case EBADMSG:
      return Tr("Ungültige Nachricht");
    // A typical source is stat on a file whose size does not fit the off_t of a 32-bit program.
    case EOVERFLOW:
      return Tr("Der Wert ist zu groß für den Datentyp");
    case ENOTUNIQ:
      return Tr("Der Name ist im Netzwerk nicht eindeutig");
    case EBADFD:
      return Tr("Der Dateideskriptor ist in einem ungültigen Zustand");
    case EREMCHG:
      return Tr("Die entfernte Adresse hat sich geändert");
    case ELIBACC:
      return Tr("Auf eine benötigte gemeinsame Bibliothek kann nicht zugegriffen werden");
    case ELIBBAD:
      return Tr("Eine gemeinsame Bibliothek ist beschädigt");
    case ELIBSCN:
      return Tr("Der .lib-Abschnitt in a.out ist beschädigt");
    case ELIBMAX:
      return Tr("Es wird versucht, zu viele gemeinsame Bibliotheken einzubinden");
    case ELIBEXEC:
      return Tr("Eine gemeinsame Bibliothek kann nicht direkt ausgeführt werden");
    // Set by the conversion functions of the C library, such as mbrtowc, for bytes that form no
    // character in the current encoding.
    case EILSEQ:
      return Tr("Ungültiges oder unvollständiges Multibyte- oder Breitzeichen");
    case ERESTART:
      return Tr("Der unterbrochene Systemaufruf sollte neu gestartet werden");
    case ESTRPIPE:
      return Tr("Fehler in der Stream-Pipe");
    case EUSERS:
      return Tr("Zu viele Benutzer");
    case ENOTSOCK:
      return Tr("Socket-Operation auf etwas, das kein Socket ist");
    case EDESTADDRREQ:
      return Tr("Eine Zieladresse wird benötigt");
    case EMSGSIZE:
      return Tr("Die Nachricht ist zu lang");
    case EPROTOTYPE:
      return Tr("Das Protokoll passt nicht zum Socket-Typ");
    case ENOPROTOOPT:
      return Tr("Das Protokoll ist nicht verfügbar");
    case EPROTONOSUPPORT:
      return Tr("Das Protokoll wird nicht unterstützt");
    case ESOCKTNOSUPPORT:
      return Tr("Der Socket-Typ wird nicht unterstützt");
    // ENOTSUP has the same value on Linux and is covered by this label. It arises for files as
    // well as sockets, which the general wording allows for.
    case EOPNOTSUPP:
      return Tr("Der Vorgang wird nicht unterstützt");
    case EPFNOSUPPORT:
      return Tr("Die Protokollfamilie wird nicht unterstützt");
    case EAFNOSUPPORT:
      return Tr("Die Adressfamilie wird vom Protokoll nicht unterstützt");
    case EADDRINUSE:
      return Tr("Die Adresse wird bereits verwendet");
    case EADDRNOTAVAIL:
      return Tr("Die angeforderte Adresse kann nicht zugewiesen werden");
    case ENETDOWN:
      return Tr("Das Netzwerk ist nicht verfügbar");
    case ENETUNREACH:
      return Tr("Das Netzwerk ist nicht erreichbar");
    case ENETRESET:
      return Tr("Das Netzwerk hat die Verbindung beim Zurücksetzen abgebrochen");
    case ECONNABORTED:
      return Tr("Die Verbindung wurde durch die Software abgebrochen");
    case ECONNRESET:
      return Tr("Die Verbindung wurde von der Gegenseite zurückgesetzt");
    case ENOBUFS:
      return Tr("Kein Pufferspeicher verfügbar");
    case EISCONN:
      return Tr("Der Transportendpunkt ist bereits verbunden");
    case ENOTCONN:
      return Tr("Der Transportendpunkt ist nicht verbunden");
    case ESHUTDOWN:
      return Tr("Nach dem Schließen des Transportendpunkts kann nicht mehr gesendet werden");
    case ETOOMANYREFS:
      return Tr("Zu viele Verweise: Verbinden nicht möglich");
    case ETIMEDOUT:
      return Tr("Zeitüberschreitung der Verbindung");
    case ECONNREFUSED:
      return Tr("Die Verbindung wurde abgelehnt");
    case EHOSTDOWN:
      return Tr("Der Rechner ist nicht in Betrieb");
    case EHOSTUNREACH:
      return Tr("Keine Route zum Rechner");
    case EALREADY:
      return Tr("Der Vorgang ist bereits im Gange");
    // For a non-blocking connect this means that the attempt has started and not that it failed;
    // EALREADY answers a further connect while it is still pending.
    case EINPROGRESS:
      return Tr("Der Vorgang ist jetzt im Gange");
    // Typical of network file systems: the file behind an open handle has gone from the server,
    // and the path must be opened again.
    case ESTALE:
      return Tr("Veraltete Dateizugriffsnummer");
    // Linux file systems such as ext4 and XFS use this number for damaged structures on the disk.
    case EUCLEAN:
      return Tr("Die Struktur muss bereinigt werden");
    case ENOTNAM:
      return Tr("Keine benannte XENIX-Datei");
    case ENAVAIL:
      return Tr("Keine XENIX-Semaphore verfügbar");
    case EISNAM:
      return Tr("Ist eine benannte Datei");
    case EREMOTEIO:
      return Tr("Ein-/Ausgabefehler auf dem entfernten Rechner");
    case EDQUOT:
      return Tr("Das Speicherkontingent ist erschöpft");
    case ENOMEDIUM:
      return Tr("Kein Medium gefunden");
    case EMEDIUMTYPE:
      return Tr("Falscher Medientyp");
    // Just a reason text: ThrowSystemError raises a plain Error for it, so code that catches
    // CancelledError does not see this case.
    case ECANCELED:
      return Tr("Der Vorgang wurde abgebrochen");
    case ENOKEY:
      return Tr("Der benötigte Schlüssel ist nicht verfügbar");
    case EKEYEXPIRED:
      return Tr("Der Schlüssel ist abgelaufen");
    case EKEYREVOKED:
      return Tr("Der Schlüssel wurde widerrufen");
    case EKEYREJECTED:
      return Tr("Der Schlüssel wurde vom Dienst abgelehnt");
    // Belongs to robust mutexes: the lock was obtained, but its previous holder died. If the new
    // holder unlocks it without marking the state consistent, later attempts get ENOTRECOVERABLE.
    case EOWNERDEAD:
      return Tr("Der Besitzer ist beendet");
    case ENOTRECOVERABLE:
      return Tr("Der Zustand ist nicht wiederherstellbar");
    case ERFKILL:
      return Tr("Wegen RF-Kill nicht möglich");
    case EHWPOISON:
      return Tr("Die Speicherseite hat einen Hardwarefehler");
    // Also takes 0 and negative values. The number stays in the text so that the failure can still
    // be identified: 9999 gives "Unbekannter Systemfehler 9999".
    default:
      // TRANSLATORS: %1 is an error number the system has no name for.
      return Format(Tr("Unbekannter Systemfehler %1"), {std::to_string(errnum)});
  }
}

std::string SystemFailureText(const std::system_error& failure) {
  // Held by reference because categories cannot be copied; the comparisons below go by the
  // identity of the object.
  const auto& category = failure.code().category();
  // On POSIX both categories hold errno values. The numbers of another category mean something
  // else: std::io_errc::stream is 1, which SystemErrorText would report as EPERM.
  const bool errno_value =
      category == std::generic_category() || category == std::system_category();
  return Format(
      // TRANSLATORS: %1 is the system's reason, such as "Die Ressource ist vorübergehend nicht
      // verfügbar".
      Tr("Der Vorgang ist am System gescheitert: %1."),
      {errno_value ? SystemErrorText(failure.code().value()) : failure.code().message()});
}

}  // namespace ordnerpack
