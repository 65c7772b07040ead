// SPDX-License-Identifier: GPL-3.0-or-later
// Message catalogs where no gettext is at hand (Windows): a compiled
// catalog (a GNU .mo file) read from memory, its plural rule, and the rule by
// which gettext picks the catalog for the user's language.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ordnerpack {

// "nplurals=N; plural=EXPRESSION;" of a catalog's header: the C expression
// in n that gettext evaluates to pick a plural form.
class PluralRule {
 public:
  // The rule of the German originals and of English: n != 1.
  PluralRule();
  // nullopt for a rule that is no such expression.
  static std::optional<PluralRule> Parse(std::string_view plural_forms);

  // The form for `n`, below the number of forms.
  std::size_t FormFor(unsigned long n) const;

  struct Node;

 private:
  std::shared_ptr<const std::vector<Node>> nodes_;  // the root last
  std::size_t forms_ = 2;
};

class MessageCatalog {
 public:
  // The catalog in `bytes`, which must outlive it; nullopt for bytes that
  // are no .mo file, or hold an offset or a length beyond their end.
  static std::optional<MessageCatalog> Read(std::string_view bytes);

  // The translation of `text`, or null when the catalog has none.
  const char* Find(const char* text) const;
  // The form of the translation of `singular` that fits `count`, or null.
  const char* FindPlural(const char* singular, unsigned long count) const;
  // The Language field of the catalog's header; "" when it has none.
  const std::string& language() const { return language_; }

 private:
  std::unordered_map<std::string_view, std::string_view> translations_;  // singular -> forms
  PluralRule plural_;
  std::string language_;
};

// What the environment says of the language for messages.
struct LocaleVariables {
  std::string lc_all, lc_messages, lang, language;
};

// The catalog gettext takes among `catalogs` (their languages, "en",
// "pt_BR"), or "" for none, which leaves the German originals. The locale
// for messages is the first of LC_ALL, LC_MESSAGES and LANG that is set, or
// `system_locale` where none is; under C, C.UTF-8 and POSIX there is none.
// Otherwise each entry of LANGUAGE in turn, or the locale alone, is tried as
// "ll_CC" and then as "ll", without its code set or modifier.
std::string ChooseCatalog(const LocaleVariables& variables, const std::string& system_locale,
                          const std::vector<std::string>& catalogs);

}  // namespace ordnerpack
