// SPDX-License-Identifier: GPL-3.0-or-later
// The user's language on Windows: the catalogs built into the program, read
// by the program's own reader, and chosen by gettext's rules where LC_ALL,
// LC_MESSAGES, LANG or LANGUAGE say something, else by the display language
// of Windows: German where it is German, English everywhere else.
#include "platform/text/translate.h"

#include <windows.h>

#include <optional>
#include <string_view>

#include "platform/text/catalog.h"
#include "platform/text/win32/embedded_catalogs.h"
#include "platform/text/win32/utf16.h"

namespace ordnerpack {
namespace {

std::optional<MessageCatalog>& Chosen() {
  static std::optional<MessageCatalog> catalog;
  return catalog;
}

std::string Variable(const wchar_t* name) {
  wchar_t value[256];
  const DWORD length = ::GetEnvironmentVariableW(name, value, 256);
  if (length == 0 || length >= 256) return "";
  return win32::ToUtf8(std::wstring_view(value, length));
}

}  // namespace

const char* Tr(const char* text) {
  const auto& catalog = Chosen();
  const char* translated = catalog ? catalog->Find(text) : nullptr;
  return translated != nullptr ? translated : text;
}

const char* TrN(const char* singular, const char* plural, unsigned long count) {
  const auto& catalog = Chosen();
  const char* translated = catalog ? catalog->FindPlural(singular, count) : nullptr;
  if (translated != nullptr) return translated;
  return count == 1 ? singular : plural;
}

void UseUserLanguage() {
  const LocaleVariables variables{Variable(L"LC_ALL"), Variable(L"LC_MESSAGES"), Variable(L"LANG"),
                                  Variable(L"LANGUAGE")};
  const bool german = PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_GERMAN;
  std::vector<std::string> languages;
  for (std::size_t i = 0; i < win32::kEmbeddedCatalogCount; ++i) {
    languages.emplace_back(win32::kEmbeddedCatalogs[i].language);
  }
  const std::string chosen = ChooseCatalog(variables, german ? "de" : "en", languages);
  // A language chosen before gives way, also to the German originals.
  Chosen().reset();
  for (std::size_t i = 0; i < win32::kEmbeddedCatalogCount; ++i) {
    const win32::EmbeddedCatalog& embedded = win32::kEmbeddedCatalogs[i];
    if (chosen != embedded.language) continue;
    Chosen() = MessageCatalog::Read(
        std::string_view(reinterpret_cast<const char*>(embedded.bytes), embedded.size));
  }
}

std::string ChosenLanguage() {
  const auto& catalog = Chosen();
  if (!catalog) return "de";
  return catalog->language().empty() ? "de" : catalog->language();
}

}  // namespace ordnerpack
