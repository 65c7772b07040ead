// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/translate.h"

#include <libintl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

namespace ordnerpack {
namespace {

constexpr const char* kDomain = "ordnerpack";

std::string ExecutableFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Next to the executable when it can be found, otherwise where installation
// puts the catalogs.
std::string LocaleFolder() {
  const std::string folder = ExecutableFolder();
  if (folder.empty()) return ORDNERPACK_INSTALLED_LOCALE_DIR;
  return folder + "/" + ORDNERPACK_LOCALE_DIR_FROM_BIN;
}

}  // namespace

const char* Tr(const char* text) { return ::dgettext(kDomain, text); }

const char* TrN(const char* singular, const char* plural, unsigned long count) {
  return ::dngettext(kDomain, singular, plural, count);
}

std::string Format(const std::string& pattern, std::initializer_list<std::string> values) {
  std::string text;
  text.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    const auto index = static_cast<std::size_t>(next - '1');
    if (pattern[i] == '%' && next >= '1' && next <= '9' && index < values.size()) {
      text += *(values.begin() + index);
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

void UseUserLanguage() {
  const int saved = errno;
  // Only the messages' category: the texts come in UTF-8 whatever LC_CTYPE
  // says, and numbers, sorting and character classes stay as they were.
  std::setlocale(LC_MESSAGES, "");
  ::bindtextdomain(kDomain, LocaleFolder().c_str());
  ::bind_textdomain_codeset(kDomain, "UTF-8");
  ::textdomain(kDomain);
  errno = saved;
}

std::string ChosenLanguage() {
  // The catalog's header names its language; without a catalog gettext
  // hands back the empty text itself.
  const char* header = ::dgettext(kDomain, "");
  const char* field = header != nullptr ? std::strstr(header, "Language: ") : nullptr;
  if (field == nullptr) return "de";
  field += std::strlen("Language: ");
  const std::size_t length = std::strcspn(field, "\n");
  return length == 0 ? "de" : std::string(field, length);
}

}  // namespace ordnerpack
