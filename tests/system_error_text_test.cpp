// SPDX-License-Identifier: GPL-3.0-or-later
// Every error number the system knows reaches the user in German, and in
// English in the system's own words.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {
namespace {

TEST(SystemErrorTextTest, EveryErrorNumberTheSystemKnowsHasAGermanText) {
  const std::string unknown = std::strerror(100000);  // "Unknown error 100000"
  const std::string unknown_prefix = unknown.substr(0, unknown.find_last_of(' ') + 1);
  int known = 0;
  for (int errnum = 1; errnum < 4096; ++errnum) {
    const std::string english = std::strerror(errnum);
    if (english.rfind(unknown_prefix, 0) == 0) continue;
    ++known;
    SCOPED_TRACE(std::to_string(errnum) + " " + english);
    const std::string text = SystemErrorText(errnum);
    EXPECT_EQ(text.find("Systemfehler"), std::string::npos) << text;
    EXPECT_EQ(text.find(english), std::string::npos) << text;
    EXPECT_FALSE(text.empty());
  }
  EXPECT_GE(known, 130);  // the whole table was walked, not a stub of it
}

TEST(SystemErrorTextTest, TheTextsSeenInTheFieldAreGerman) {
  EXPECT_EQ(SystemErrorText(EPIPE), "Die Gegenseite hat die Pipe geschlossen");
  EXPECT_EQ(SystemErrorText(EAGAIN), "Die Ressource ist vorübergehend nicht verfügbar");
  EXPECT_EQ(SystemErrorText(ENXIO), "Gerät oder Adresse nicht gefunden");
  EXPECT_EQ(SystemErrorText(ENOSPC), "Auf dem Datenträger ist kein Speicherplatz mehr frei");
}

// In English the reasons read as the system's own do, word for word: "No
// such file or directory", "Is a directory", "Text file busy".
TEST(SystemErrorTextTest, InEnglishEachTextIsTheSystemsOwn) {
  ::setenv("LC_ALL", "en_US.UTF-8", 1);
  ::unsetenv("LANGUAGE");
  UseUserLanguage();
  ASSERT_EQ(ChosenLanguage(), "en") << "no English catalog or no en_US.UTF-8 locale";
  const std::string unknown = std::strerror(100000);
  const std::string unknown_prefix = unknown.substr(0, unknown.find_last_of(' ') + 1);
  for (int errnum = 1; errnum < 4096; ++errnum) {
    const std::string english = std::strerror(errnum);
    if (english.rfind(unknown_prefix, 0) == 0) continue;
    // One text serves both: "Too many open files" for the process and the system.
    if (errnum == ENFILE) continue;
    EXPECT_EQ(SystemErrorText(errnum), english) << errnum;
  }
  EXPECT_EQ(SystemErrorText(100000), "Unknown system error 100000");
  ::setenv("LC_ALL", "C.UTF-8", 1);
  UseUserLanguage();
  EXPECT_EQ(SystemErrorText(ENOENT), "Datei oder Verzeichnis nicht gefunden");
}

TEST(SystemErrorTextTest, ANumberNoSystemUsesIsStillGerman) {
  EXPECT_EQ(SystemErrorText(100000), "Unbekannter Systemfehler 100000");
}

}  // namespace
}  // namespace ordnerpack
