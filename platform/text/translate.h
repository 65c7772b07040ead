// SPDX-License-Identifier: GPL-3.0-or-later
// The user's language for every text of the engine, the command line and
// the window: GNU gettext with the one text domain "ordnerpack". The texts in
// the code are German; a catalog translates them, and without one (the C and
// POSIX locales, any German locale) they stay as they are.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace ordnerpack {

// Marks a text for the catalog where it is only stored; Tr translates it
// where it is shown.
constexpr const char* TrNoop(const char* text) { return text; }

// `text` in the user's language.
const char* Tr(const char* text);

// The form of `singular`/`plural` that fits `count` in the user's language.
const char* TrN(const char* singular, const char* plural, unsigned long count);

// `pattern` with %1 ... %9 replaced by `values` in one pass, so that a value
// that itself holds "%2" stays as it is; translators may reorder them.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> values);

// Takes the language from the environment (LC_ALL, LC_MESSAGES, LANG and,
// as gettext does, LANGUAGE, which it ignores under C and POSIX; C.UTF-8
// counts as C) and binds the catalog that belongs to this
// executable: <folder of the executable>/<relative locale folder>, which is
// the build's own catalog in the build tree and the installed one after
// installation.
void UseUserLanguage();

// The language whose catalog gettext chose, "de" when there is none and the
// texts are the German originals.
std::string ChosenLanguage();

}  // namespace ordnerpack
