// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/error.h"

#include <cerrno>

namespace ordnerpack {

// Turns a system error number into the German reason at the end of an error message. A caller such
// as Directory::Open hands ThrowSystemError a text saying what failed and the number it saw;
// SystemErrorText maps the number through one switch, and both halves are joined and thrown as an
// Error. Quoted marks off a name inside the first half. Nothing here reads errno or keeps state,
// so the number has to be passed in before another call overwrites it.
std::string SystemErrorText(int errnum) {
  // Every number the system can return, so that no English text reaches a
  // German message.
  switch (errnum) {
    // The texts carry no full stop, because ThrowSystemError adds one; an entry with its own would
    // end in two. Each number may appear only once: a case for a second name of a number already
    // listed does not compile.
    case EPERM:
      return "Vorgang nicht zulässig";
    // Also the result when a parent folder is missing or a link dangles.
    // Directory::OpenDestination handles this number itself, with a sentence of its own, and does
    // not come here for it.
    case ENOENT:
      return "Datei oder Verzeichnis nicht gefunden";
    case ESRCH:
      return "Prozess nicht gefunden";
    case EINTR:
      return "Systemaufruf unterbrochen";
    case EIO:
      return "Ein-/Ausgabefehler";
    case ENXIO:
      return "Gerät oder Adresse nicht gefunden";
    case E2BIG:
      return "Die Argumentliste ist zu lang";
    case ENOEXEC:
      return "Kein ausführbares Dateiformat";
    case EBADF:
      return "Ungültiger Dateideskriptor";
    case ECHILD:
      return "Kein Kindprozess vorhanden";
    // On Linux EWOULDBLOCK is the same number, so this case covers it as well.
    case EAGAIN:
      return "Die Ressource ist vorübergehend nicht verfügbar";
    case ENOMEM:
      return "Nicht genügend Arbeitsspeicher";
    case EACCES:
      return "Zugriff verweigert";
    case EFAULT:
      return "Ungültige Adresse";
    case ENOTBLK:
      return "Ein Blockgerät wird benötigt";
    case EBUSY:
      return "Gerät oder Ressource ist belegt";
    // Directory::CreateDestination passes over this number, since a folder that is already there
    // is no failure to it.
    case EEXIST:
      return "Die Datei existiert bereits";
    // A rename from one file system to another ends here too, not just an attempt at a hard link.
    case EXDEV:
      return "Die Verknüpfung würde über Dateisystemgrenzen reichen";
    case ENODEV:
      return "Gerät nicht gefunden";
    // Directory::Open gets this number for a path that names an ordinary file, because it opens
    // with O_DIRECTORY.
    case ENOTDIR:
      return "Ist kein Verzeichnis";
    case EISDIR:
      return "Ist ein Verzeichnis";
    case EINVAL:
      return "Ungültiges Argument";
    // Two limits share one text: ENFILE is the limit of the whole system, EMFILE that of this
    // process. CommitQueue lowers its number of files in flight with the second one in mind.
    case ENFILE:
    case EMFILE:
      return "Zu viele offene Dateien";
    case ENOTTY:
      return "Dieser Steuerbefehl passt nicht zum Gerät";
    case ETXTBSY:
      return "Die Datei wird gerade ausgeführt";
    case EFBIG:
      return "Die Datei wird zu groß";
    // The disk itself is full; a user's used-up quota has its own number, EDQUOT, and its own text
    // further down.
    case ENOSPC:
      return "Auf dem Datenträger ist kein Speicherplatz mehr frei";
    case ESPIPE:
      return "Unzulässige Positionierung";
    case EROFS:
      return "Das Dateisystem ist schreibgeschützt";
    case EMLINK:
      return "Zu viele harte Verknüpfungen";
    // A write reports this only where SIGPIPE is ignored, blocked or handled; by default the
    // signal ends the process first.
    case EPIPE:
      return "Die Gegenseite hat die Pipe geschlossen";
    case EDOM:
      return "Das Argument liegt außerhalb des Definitionsbereichs";
    case ERANGE:
      return "Das Ergebnis liegt außerhalb des darstellbaren Bereichs";
    // EDEADLOCK is the same number on most Linux architectures, so it has no case here.
    case EDEADLK:
      return "Eine Verklemmung wurde vermieden";
    case ENAMETOOLONG:
      return "Der Dateiname ist zu lang";
    case ENOLCK:
      return "Keine Sperren verfügbar";
    case ENOSYS:
      return "Die Funktion ist nicht implementiert";
    case ENOTEMPTY:
      return "Das Verzeichnis ist nicht leer";
    // Besides a chain of links that is too long or circular, open gives this number when
    // O_NOFOLLOW meets a link as the last part of the path.
    case ELOOP:
      return "Zu viele Ebenen symbolischer Verknüpfungen";
    case ENOMSG:
      return "Keine Nachricht der gewünschten Art";
    case EIDRM:
      return "Die Kennung wurde entfernt";
    case ECHRNG:
      return "Die Kanalnummer liegt außerhalb des gültigen Bereichs";
    case EL2NSYNC:
      return "Ebene 2 nicht synchronisiert";
    case EL3HLT:
      return "Ebene 3 angehalten";
    case EL3RST:
      return "Ebene 3 zurückgesetzt";
    case ELNRNG:
      return "Die Verknüpfungsnummer liegt außerhalb des gültigen Bereichs";
    case EUNATCH:
      return "Der Protokolltreiber ist nicht angebunden";
    case ENOCSI:
      return "Keine CSI-Struktur verfügbar";
    case EL2HLT:
      return "Ebene 2 angehalten";
    case EBADE:
      return "Ungültiger Austausch";
    case EBADR:
      return "Ungültiger Anforderungsdeskriptor";
    case EXFULL:
      return "Der Austausch ist voll";
    case ENOANO:
      return "Kein Anode";
    case EBADRQC:
      return "Ungültiger Anforderungscode";
    case EBADSLT:
      return "Ungültiger Platz";
    case EBFONT:
      return "Ungültiges Format der Schriftdatei";
    case ENOSTR:
      return "Das Gerät ist kein Stream";
    // On Linux this is also the answer when an extended attribute that was asked for does not
    // exist.
    case ENODATA:
      return "Keine Daten verfügbar";
    case ETIME:
      return "Der Zeitgeber ist abgelaufen";
    case ENOSR:
      return "Keine Stream-Ressourcen mehr frei";
    case ENONET:
      return "Der Rechner ist nicht im Netzwerk";
    case ENOPKG:
      return "Das Paket ist nicht installiert";
    case EREMOTE:
      return "Das Objekt liegt auf einem entfernten Rechner";
    case ENOLINK:
      return "Die Verbindung wurde getrennt";
    case EADV:
      return "Fehler bei der Bekanntgabe";
    case ESRMNT:
      return "Fehler beim Einhängen auf dem entfernten Rechner";
    case ECOMM:
      return "Kommunikationsfehler beim Senden";
    case EPROTO:
      return "Protokollfehler";
    case EMULTIHOP:
      return "Ein Multihop-Zugriff wurde versucht";
    case EDOTDOT:
      return "RFS-spezifischer Fehler";
    case EBADMSG:
      return "Ungültige Nachricht";
    case EOVERFLOW:
      return "Der Wert ist zu groß für den Datentyp";
    case ENOTUNIQ:
      return "Der Name ist im Netzwerk nicht eindeutig";
    case EBADFD:
      return "Der Dateideskriptor ist in einem ungültigen Zustand";
    case EREMCHG:
      return "Die entfernte Adresse hat sich geändert";
    case ELIBACC:
      return "Auf eine benötigte gemeinsame Bibliothek kann nicht zugegriffen werden";
    case ELIBBAD:
      return "Eine gemeinsame Bibliothek ist beschädigt";
    case ELIBSCN:
      return "Der .lib-Abschnitt in a.out ist beschädigt";
    case ELIBMAX:
      return "Es wird versucht, zu viele gemeinsame Bibliotheken einzubinden";
    case ELIBEXEC:
      return "Eine gemeinsame Bibliothek kann nicht direkt ausgeführt werden";
    case EILSEQ:
      return "Ungültiges oder unvollständiges Multibyte- oder Breitzeichen";
    // Linux uses this number inside the kernel to restart a call; programs normally see EINTR
    // instead.
    case ERESTART:
      return "Der unterbrochene Systemaufruf sollte neu gestartet werden";
    case ESTRPIPE:
      return "Fehler in der Stream-Pipe";
    case EUSERS:
      return "Zu viele Benutzer";
    case ENOTSOCK:
      return "Socket-Operation auf etwas, das kein Socket ist";
    case EDESTADDRREQ:
      return "Eine Zieladresse wird benötigt";
    case EMSGSIZE:
      return "Die Nachricht ist zu lang";
    case EPROTOTYPE:
      return "Das Protokoll passt nicht zum Socket-Typ";
    case ENOPROTOOPT:
      return "Das Protokoll ist nicht verfügbar";
    case EPROTONOSUPPORT:
      return "Das Protokoll wird nicht unterstützt";
    case ESOCKTNOSUPPORT:
      return "Der Socket-Typ wird nicht unterstützt";
    // ENOTSUP is the same number on Linux. File systems return it for operations they do not
    // offer.
    case EOPNOTSUPP:
      return "Der Vorgang wird nicht unterstützt";
    case EPFNOSUPPORT:
      return "Die Protokollfamilie wird nicht unterstützt";
    case EAFNOSUPPORT:
      return "Die Adressfamilie wird vom Protokoll nicht unterstützt";
    case EADDRINUSE:
      return "Die Adresse wird bereits verwendet";
    case EADDRNOTAVAIL:
      return "Die angeforderte Adresse kann nicht zugewiesen werden";
    case ENETDOWN:
      return "Das Netzwerk ist nicht verfügbar";
    case ENETUNREACH:
      return "Das Netzwerk ist nicht erreichbar";
    case ENETRESET:
      return "Das Netzwerk hat die Verbindung beim Zurücksetzen abgebrochen";
    case ECONNABORTED:
      return "Die Verbindung wurde durch die Software abgebrochen";
    case ECONNRESET:
      return "Die Verbindung wurde von der Gegenseite zurückgesetzt";
    case ENOBUFS:
      return "Kein Pufferspeicher verfügbar";
    case EISCONN:
      return "Der Transportendpunkt ist bereits verbunden";
    case ENOTCONN:
      return "Der Transportendpunkt ist nicht verbunden";
    case ESHUTDOWN:
      return "Nach dem Schließen des Transportendpunkts kann nicht mehr gesendet werden";
    case ETOOMANYREFS:
      return "Zu viele Verweise: Verbinden nicht möglich";
    case ETIMEDOUT:
      return "Zeitüberschreitung der Verbindung";
    case ECONNREFUSED:
      return "Die Verbindung wurde abgelehnt";
    case EHOSTDOWN:
      return "Der Rechner ist nicht in Betrieb";
    case EHOSTUNREACH:
      return "Keine Route zum Rechner";
    case EALREADY:
      return "Der Vorgang ist bereits im Gange";
    case EINPROGRESS:
      return "Der Vorgang ist jetzt im Gange";
    // Typical of network file systems: the handle is still open here, but the file behind it is
    // gone on the server.
    case ESTALE:
      return "Veraltete Dateizugriffsnummer";
    // Some Linux file systems, ext4 and XFS among them, return this number when they find their
    // own structures damaged.
    case EUCLEAN:
      return "Die Struktur muss bereinigt werden";
    case ENOTNAM:
      return "Keine benannte XENIX-Datei";
    case ENAVAIL:
      return "Keine XENIX-Semaphore verfügbar";
    case EISNAM:
      return "Ist eine benannte Datei";
    case EREMOTEIO:
      return "Ein-/Ausgabefehler auf dem entfernten Rechner";
    case EDQUOT:
      return "Das Speicherkontingent ist erschöpft";
    case ENOMEDIUM:
      return "Kein Medium gefunden";
    case EMEDIUMTYPE:
      return "Falscher Medientyp";
    case ECANCELED:
      return "Der Vorgang wurde abgebrochen";
    case ENOKEY:
      return "Der benötigte Schlüssel ist nicht verfügbar";
    case EKEYEXPIRED:
      return "Der Schlüssel ist abgelaufen";
    case EKEYREVOKED:
      return "Der Schlüssel wurde widerrufen";
    case EKEYREJECTED:
      return "Der Schlüssel wurde vom Dienst abgelehnt";
    case EOWNERDEAD:
      return "Der Besitzer ist beendet";
    case ENOTRECOVERABLE:
      return "Der Zustand ist nicht wiederherstellbar";
    case ERFKILL:
      return "Wegen RF-Kill nicht möglich";
    case EHWPOISON:
      return "Die Speicherseite hat einen Hardwarefehler";
    // Zero, negative values and numbers without a name in errno.h end here. The number is kept in
    // the text so that it can be looked up: 524 gives "Unbekannter Systemfehler 524".
    default:
      return "Unbekannter Systemfehler " + std::to_string(errnum);
  }
}

// The name goes in unchanged, with nothing escaped, so callers in directory.cpp pass it through
// DisplayName first. An empty name still shows, as »«.
std::string Quoted(const std::string& name) { return "»" + name + "«"; }

// Does not return, and callers build on that: Directory::Open wraps its descriptor right after the
// check without an else. For a missing folder x opened there, the message reads "Der Ordner »x«
// kann nicht geöffnet werden: Datei oder Verzeichnis nicht gefunden." The first half must
// therefore come without closing punctuation.
void ThrowSystemError(const std::string& what, int errnum) {
  throw Error(what + ": " + SystemErrorText(errnum) + ".");
}

}  // namespace ordnerpack
