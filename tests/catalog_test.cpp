// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own catalog reader, for systems without gettext: it gives
// what the catalog says for every text of po/en.po, evaluates the plural
// rules gettext knows, survives damaged catalogs, and picks the catalog by
// gettext's rules.
#include "platform/text/catalog.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::ReadFile;

// One entry of a PO file, read here line by line.
struct PoEntry {
  std::string msgid, msgid_plural;
  std::map<int, std::string> msgstr;
};

// The text inside the quotes of a PO line, its escapes resolved.
std::string Unquoted(const std::string& line) {
  const std::size_t start = line.find('"');
  const std::size_t end = line.rfind('"');
  std::string text;
  for (std::size_t i = start + 1; i < end; ++i) {
    if (line[i] != '\\') {
      text += line[i];
      continue;
    }
    const char next = line[++i];
    text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
  }
  return text;
}

std::vector<PoEntry> ReadPo(const std::string& text) {
  std::vector<PoEntry> entries;
  std::istringstream lines(text);
  std::string* current = nullptr;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("msgid_plural ", 0) == 0) {
      current = &entries.back().msgid_plural;
    } else if (line.rfind("msgid ", 0) == 0) {
      entries.emplace_back();
      current = &entries.back().msgid;
    } else if (line.rfind("msgstr[", 0) == 0) {
      current = &entries.back().msgstr[line[7] - '0'];
    } else if (line.rfind("msgstr ", 0) == 0) {
      current = &entries.back().msgstr[0];
    } else if (line.rfind('"', 0) != 0) {
      current = nullptr;
      continue;
    }
    if (current != nullptr) *current += Unquoted(line);
  }
  return entries;
}

class CatalogTest : public ::testing::Test {
 protected:
  std::string bytes_ = ReadFile(ORDNERPACK_EN_CATALOG);
};

TEST_F(CatalogTest, GivesWhatTheTranslationSaysForEveryTextOfIt) {
  const auto catalog = MessageCatalog::Read(bytes_);
  ASSERT_TRUE(catalog.has_value());
  EXPECT_EQ(catalog->language(), "en");
  const std::vector<PoEntry> entries = ReadPo(ReadFile(ORDNERPACK_EN_PO));
  ASSERT_GE(entries.size(), 100u);
  for (const PoEntry& entry : entries) {
    if (entry.msgid.empty()) continue;  // the header
    SCOPED_TRACE(entry.msgid);
    if (entry.msgid_plural.empty()) {
      ASSERT_NE(catalog->Find(entry.msgid.c_str()), nullptr);
      EXPECT_EQ(catalog->Find(entry.msgid.c_str()), entry.msgstr.at(0));
    } else {
      // English: one form for 1, the other for 0 and more.
      EXPECT_EQ(catalog->FindPlural(entry.msgid.c_str(), 1), entry.msgstr.at(0));
      EXPECT_EQ(catalog->FindPlural(entry.msgid.c_str(), 0), entry.msgstr.at(1));
      EXPECT_EQ(catalog->FindPlural(entry.msgid.c_str(), 12), entry.msgstr.at(1));
    }
  }
  EXPECT_EQ(catalog->Find("Ein Text, den kein Katalog kennt"), nullptr);
  EXPECT_EQ(catalog->FindPlural("Ein Text, den kein Katalog kennt", 2), nullptr);
  EXPECT_EQ(catalog->Find(""), nullptr);
}

TEST_F(CatalogTest, ADamagedCatalogIsRefusedOrReadButNeverReadBeyondItsEnd) {
  EXPECT_FALSE(MessageCatalog::Read("").has_value());
  EXPECT_FALSE(MessageCatalog::Read(std::string(28, '\0')).has_value());  // no magic number
  // Every length cut short: the tables point beyond the end.
  for (std::size_t length = 0; length < bytes_.size(); length += 97) {
    SCOPED_TRACE(length);
    EXPECT_FALSE(MessageCatalog::Read(std::string_view(bytes_).substr(0, length)).has_value());
  }
  // An offset of the first text far beyond the end.
  std::string damaged = bytes_;
  const auto table =
      static_cast<unsigned char>(damaged[12]) | (static_cast<unsigned char>(damaged[13]) << 8);
  damaged[table + 7] = '\x7F';
  EXPECT_FALSE(MessageCatalog::Read(damaged).has_value());
}

struct PluralCase {
  const char* forms;
  std::vector<std::pair<unsigned long, std::size_t>> n_to_form;
};

TEST(PluralRule, EvaluatesTheRulesOfGettextsLanguages) {
  const PluralCase cases[] = {
      {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {101, 1}}},
      {"nplurals=1; plural=0;", {{0, 0}, {1, 0}, {7, 0}}},
      {"nplurals=2; plural=(n > 1);", {{0, 0}, {1, 0}, {2, 1}}},
      // Polish
      {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
       {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {12, 2}, {22, 1}, {25, 2}, {112, 2}, {122, 1}}},
      // Russian
      {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
       "n%100>=20) ? 1 : 2);",
       {{1, 0}, {11, 2}, {21, 0}, {3, 1}, {13, 2}, {0, 2}}},
      // Arabic: six forms
      {"nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
       "n%100>=11 ? 4 : 5);",
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {11, 4}, {100, 5}, {102, 5}}},
      {"nplurals=2; plural=!(n == 1) + 0 * 3 - 0;", {{1, 0}, {5, 1}}},
      // A division by zero and a form beyond the count fall back to the first.
      {"nplurals=2; plural=n / 0;", {{5, 0}}},
      {"nplurals=2; plural=n + 5;", {{1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forms);
    const auto rule = PluralRule::Parse(c.forms);
    ASSERT_TRUE(rule.has_value());
    for (const auto& [n, form] : c.n_to_form) EXPECT_EQ(rule->FormFor(n), form) << n;
  }
  for (const char* broken :
       {"nplurals=2; plural=(n != ;", "nplurals=2;", "plural=n;", "nplurals=0; plural=0;",
        "nplurals=2; plural=n n;", "nplurals=2; plural=((((n;"}) {
    EXPECT_FALSE(PluralRule::Parse(broken).has_value()) << broken;
  }
}

struct ChoiceCase {
  LocaleVariables variables;
  std::string system;
  std::string chosen;
};

TEST(ChooseCatalog, FollowsGettextsRules) {
  const std::vector<std::string> catalogs{"en", "pt_BR"};
  const ChoiceCase cases[] = {
      {{"C.UTF-8", "", "", ""}, "en", ""},
      {{"de_DE.UTF-8", "", "", ""}, "en", ""},
      {{"en_US.UTF-8", "", "", ""}, "de", "en"},
      {{"C", "", "", "en"}, "en", ""},  // LANGUAGE counts not under C
      {{"C.UTF-8", "", "", "en"}, "en", ""},
      {{"POSIX", "", "", ""}, "en", ""},
      {{"de_AT.UTF-8", "", "", "en"}, "de", "en"},
      {{"fr_FR.UTF-8", "", "", ""}, "en", ""},  // no catalog: the originals
      {{"", "", "de_DE.UTF-8", "fr:en"}, "de", "en"},
      {{"", "", "de_DE.UTF-8", "de:en"}, "de", "en"},  // no catalog for de either
      {{"", "", "en_GB.UTF-8", ""}, "de", "en"},
      {{"", "en_US.UTF-8", "de_DE.UTF-8", ""}, "de", "en"},
      {{"de_DE.UTF-8", "en_US.UTF-8", "", ""}, "en", ""},  // LC_ALL first
      {{"", "", "pt_BR.UTF-8", ""}, "de", "pt_BR"},
      {{"", "", "pt_PT.UTF-8", ""}, "de", ""},
      {{"", "", "en_US@euro", ""}, "de", "en"},
      // Where nothing is set, the system's language stands for the locale.
      {{"", "", "", ""}, "en", "en"},
      {{"", "", "", ""}, "de", ""},
      {{"", "", "", "pt_BR"}, "de", "pt_BR"},
  };
  for (const auto& c : cases) {
    const auto& v = c.variables;
    SCOPED_TRACE("LC_ALL=" + v.lc_all + " LC_MESSAGES=" + v.lc_messages + " LANG=" + v.lang +
                 " LANGUAGE=" + v.language + " system=" + c.system);
    EXPECT_EQ(ChooseCatalog(v, c.system, catalogs), c.chosen);
  }
}

}  // namespace
}  // namespace ordnerpack
