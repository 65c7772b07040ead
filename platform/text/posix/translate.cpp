// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/translate.h"

// The C library's gettext (GNU), called without "::" as the C library's
// own.
#include <libintl.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace ordnerpack {
namespace {

constexpr const char* kDomain = "ordnerpack";

// The folder of the catalogs: beside the executable when it can be found,
// otherwise where installation puts them.
std::string LocaleFolder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !executable.has_parent_path()) return ORDNERPACK_INSTALLED_LOCALE_DIR;
  return (executable.parent_path() / ORDNERPACK_LOCALE_DIR_FROM_BIN).string();
}

// The locale the environment sets for messages, as POSIX orders it.
std::string_view MessagesLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

bool NamesTheCLocale(std::string_view name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

}  // namespace

const char* Tr(const char* text) { return dgettext(kDomain, text); }

const char* TrN(const char* singular, const char* plural, unsigned long count) {
  return dngettext(kDomain, singular, plural, count);
}

void UseUserLanguage() {
  const int saved = errno;
  // Only the messages' category: the texts come in UTF-8 whatever LC_CTYPE
  // says, and numbers, sorting and character classes stay as they were.
  // C.UTF-8 is the C locale in UTF-8: German as under C, and, as under C,
  // without a look at LANGUAGE or for catalogs; the locale is not even
  // loaded then.
  if (!NamesTheCLocale(MessagesLocaleName())) {
    std::setlocale(LC_MESSAGES, "");
  } else {
    std::setlocale(LC_MESSAGES, "C");
  }
  bindtextdomain(kDomain, LocaleFolder().c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
  textdomain(kDomain);
  errno = saved;
}

std::string ChosenLanguage() {
  // The catalog's header names its language; without a catalog gettext
  // hands back the empty text itself.
  const char* header = dgettext(kDomain, "");
  const char* field = header != nullptr ? std::strstr(header, "Language: ") : nullptr;
  if (field == nullptr) return "de";
  field += std::strlen("Language: ");
  const std::size_t length = std::strcspn(field, "\n");
  return length == 0 ? "de" : std::string(field, length);
}

}  // namespace ordnerpack
