// SPDX-License-Identifier: GPL-3.0-or-later
// The error codes of Windows reach the user in the user's language, never in
// the system's own words.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/text/error.h"

namespace ordnerpack {
namespace {

// Holds SystemErrorText against two references: a table of fixed German texts, and the wording
// Windows itself gives for the same code. The second test sweeps the codes 1 to 1999 through
// SystemsOwnText and then pins the fallback text for an unknown code.
TEST(WindowsErrorText, TheCodesSeenInTheFieldHaveGermanTexts) {
  const std::pair<DWORD, const char*> cases[] = {
      {ERROR_FILE_NOT_FOUND, "Datei oder Verzeichnis nicht gefunden"},
      {ERROR_PATH_NOT_FOUND, "Der Pfad wurde nicht gefunden"},
      {ERROR_ACCESS_DENIED, "Zugriff verweigert"},
      {ERROR_SHARING_VIOLATION, "Die Datei wird von einem anderen Prozess verwendet"},
      {ERROR_LOCK_VIOLATION, "Ein anderer Prozess hat einen Teil der Datei gesperrt"},
      {ERROR_DISK_FULL, "Auf dem Datenträger ist kein Speicherplatz mehr frei"},
      {ERROR_HANDLE_DISK_FULL, "Auf dem Datenträger ist kein Speicherplatz mehr frei"},
      {ERROR_NO_DATA, "Die Gegenseite hat die Pipe geschlossen"},
      {ERROR_BROKEN_PIPE, "Die Gegenseite hat die Pipe geschlossen"},
      {ERROR_FILENAME_EXCED_RANGE, "Der Dateiname ist zu lang"},
      {ERROR_INVALID_NAME,
       "Der Dateiname, der Ordnername oder die Bezeichnung des Datenträgers ist ungültig"},
      {ERROR_WRITE_PROTECT, "Das Dateisystem ist schreibgeschützt"},
      {ERROR_BAD_NETPATH, "Der Netzwerkpfad wurde nicht gefunden"},
      {ERROR_UNABLE_TO_MOVE_REPLACEMENT, "Die neue Datei lässt sich nicht an ihren Platz bringen"},
      {225, "Die Virenprüfung hat in der Datei einen Virus gefunden"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(SystemErrorText(static_cast<int>(code)), text) << code;
  }
}

// What the system itself would say for `code`, in its own language.
std::string SystemsOwnText(DWORD code) {
  char text[512] = {};
  // Without IGNORE_INSERTS, a message with placeholders such as %1 would need arguments that are
  // not at hand. A code the system has no text for gives length 0 and so an empty string.
  const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, sizeof text, nullptr);
  std::string said(text, length);
  // System messages usually end in a period and CR LF. Stripping them turns "Text.\r\n" into
  // "Text", so a copied sentence is caught even if its ending was dropped.
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == '.')) {
    said.pop_back();
  }
  return said;
}

TEST(WindowsErrorText, NoTextIsTheSystemsOwnAndAnUnknownCodeIsNamed) {
  for (DWORD code = 1; code < 2000; ++code) {
    const std::string own = SystemsOwnText(code);
    // Without a system text there is nothing to compare with.
    if (own.empty()) continue;
    EXPECT_NE(SystemErrorText(static_cast<int>(code)), own) << code;
  }
  EXPECT_EQ(SystemErrorText(123456), "Unbekannter Systemfehler 123456");
}

}  // namespace
}  // namespace ordnerpack
