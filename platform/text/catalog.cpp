// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/catalog.h"

#include <cstdint>
#include <cstring>

namespace ordnerpack {

// One step of a plural expression; `a`, `b`, `c` are earlier nodes.
struct PluralRule::Node {
  enum class Kind {
    kN,
    kNumber,
    kNot,
    kMultiply,
    kDivide,
    kModulo,
    kAdd,
    kSubtract,
    kLess,
    kGreater,
    kLessEqual,
    kGreaterEqual,
    kEqual,
    kNotEqual,
    kAnd,
    kOr,
    kIf
  };
  Kind kind;
  // Filled in for kNumber; the other kinds leave it 0.
  unsigned long value = 0;
  // Indices into the vector that holds the node itself, so they stay valid when it grows. kNot
  // uses `a`, the binary operators `a` and `b`, kIf all three; an operand a kind does not use
  // stays 0 and is not evaluated.
  std::size_t a = 0, b = 0, c = 0;
};

namespace {

using Node = PluralRule::Node;
using Kind = Node::Kind;

// A recursive descent over the grammar gettext's plural expressions follow,
// with C's precedence: ?: below ||, &&, == !=, < > <= >=, + -, * / %, !.
class PluralParser {
 public:
  PluralParser(std::string_view text, std::vector<Node>& nodes) : text_(text), nodes_(nodes) {}

  // The root node, or nothing when the text is no whole expression.
  std::optional<std::size_t> Parse() {
    // Text left over after a valid expression is a failure too: "n 1" parses `n`, stops at the 1
    // and is refused. `nodes_` may then hold stray nodes, so the caller must drop it.
    const std::size_t root = Conditional();
    Skip();
    if (!ok_ || at_ != text_.size()) return std::nullopt;
    return root;
  }

 private:
  // Limits the nesting of the parser's calls, so that a long run of "(" or "!" cannot exhaust the
  // stack. Conditional and Unary share the count, so a pair of parentheses costs two: 49 pairs
  // around `n` reach exactly 100 and pass, 50 fail.
  static constexpr int kDeepest = 100;

  void Skip() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n')) {
      ++at_;
    }
  }
  // Consumes `token` if it comes next; otherwise only blanks are passed over. It compares a
  // prefix, so callers must try "<=" before "<", or the "=" would be left behind.
  bool Take(std::string_view token) {
    Skip();
    if (text_.substr(at_, token.size()) != token) return false;
    at_ += token.size();
    return true;
  }
  // Operands are parsed before their operator is added, so they have lower indices and the root of
  // a finished tree comes last.
  std::size_t Add(Kind kind, std::size_t a = 0, std::size_t b = 0, std::size_t c = 0) {
    nodes_.push_back(Node{kind, 0, a, b, c});
    return nodes_.size() - 1;
  }
  // Returns a real node, so callers can go on with a valid index while `ok_` stops their loops.
  // `ok_` is never set back, which is why a failing path may leave `depth_` uncorrected.
  std::size_t Fail() {
    ok_ = false;
    return Add(Kind::kNumber);
  }

  // Both branches recurse, which makes ?: group to the right: "n==1 ? 0 : n==2 ? 1 : 2" puts the
  // second test into the else branch of the first.
  std::size_t Conditional() {
    if (++depth_ > kDeepest) return Fail();
    const std::size_t condition = Or();
    std::size_t result = condition;
    if (ok_ && Take("?")) {
      const std::size_t then = Conditional();
      if (!Take(":")) return Fail();
      result = Add(Kind::kIf, condition, then, Conditional());
    }
    --depth_;
    return result;
  }
  std::size_t Or() {
    std::size_t left = And();
    while (ok_ && Take("||")) left = Add(Kind::kOr, left, And());
    return left;
  }
  std::size_t And() {
    std::size_t left = Equality();
    while (ok_ && Take("&&")) left = Add(Kind::kAnd, left, Equality());
    return left;
  }
  std::size_t Equality() {
    std::size_t left = Relation();
    while (ok_) {
      if (Take("==")) {
        left = Add(Kind::kEqual, left, Relation());
      } else if (Take("!=")) {
        left = Add(Kind::kNotEqual, left, Relation());
      } else {
        break;
      }
    }
    return left;
  }
  std::size_t Relation() {
    std::size_t left = Sum();
    while (ok_) {
      if (Take("<=")) {
        left = Add(Kind::kLessEqual, left, Sum());
      } else if (Take(">=")) {
        left = Add(Kind::kGreaterEqual, left, Sum());
      } else if (Take("<")) {
        left = Add(Kind::kLess, left, Sum());
      } else if (Take(">")) {
        left = Add(Kind::kGreater, left, Sum());
      } else {
        break;
      }
    }
    return left;
  }
  // Like the other binary levels, it folds each new operand into `left`, so operators of one level
  // group to the left: "9 - 3 - 2" is (9 - 3) - 2 = 4.
  std::size_t Sum() {
    std::size_t left = Product();
    while (ok_) {
      if (Take("+")) {
        left = Add(Kind::kAdd, left, Product());
      } else if (Take("-")) {
        left = Add(Kind::kSubtract, left, Product());
      } else {
        break;
      }
    }
    return left;
  }
  std::size_t Product() {
    std::size_t left = Unary();
    while (ok_) {
      if (Take("*")) {
        left = Add(Kind::kMultiply, left, Unary());
      } else if (Take("/")) {
        left = Add(Kind::kDivide, left, Unary());
      } else if (Take("%")) {
        left = Add(Kind::kModulo, left, Unary());
      } else {
        break;
      }
    }
    return left;
  }
  std::size_t Unary() {
    if (++depth_ > kDeepest) return Fail();
    const std::size_t result = Take("!") ? Add(Kind::kNot, Unary()) : Primary();
    --depth_;
    return result;
  }
  std::size_t Primary() {
    if (Take("(")) {
      const std::size_t inner = Conditional();
      return Take(")") ? inner : Fail();
    }
    if (Take("n")) return Add(Kind::kN);
    Skip();
    if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') return Fail();
    unsigned long value = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      // A number too large for unsigned long wraps around; it does not fail the parse.
      value = value * 10 + static_cast<unsigned long>(text_[at_++] - '0');
    }
    const std::size_t node = Add(Kind::kNumber);
    nodes_[node].value = value;
    return node;
  }

  std::string_view text_;
  std::vector<Node>& nodes_;
  std::size_t at_ = 0;
  int depth_ = 0;
  bool ok_ = true;
};

// Walks the tree from node `at`. The operands are lambdas, so one is computed only when its case
// calls it: &&, || and ?: skip what C would skip.
unsigned long Evaluate(const std::vector<Node>& nodes, std::size_t at, unsigned long n) {
  const Node& node = nodes[at];
  const auto a = [&] { return Evaluate(nodes, node.a, n); };
  const auto b = [&] { return Evaluate(nodes, node.b, n); };
  switch (node.kind) {
    case Kind::kN:
      return n;
    case Kind::kNumber:
      return node.value;
    case Kind::kNot:
      return a() == 0 ? 1 : 0;
    case Kind::kMultiply:
      return a() * b();
    case Kind::kDivide: {
      // The divisor comes first: a catalog may divide by zero for some `n`, and that yields 0
      // instead of ending the program.
      const unsigned long divisor = b();
      return divisor == 0 ? 0 : a() / divisor;
    }
    case Kind::kModulo: {
      const unsigned long divisor = b();
      return divisor == 0 ? 0 : a() % divisor;
    }
    case Kind::kAdd:
      return a() + b();
    case Kind::kSubtract:
      // Unsigned, so "n - 2" for n = 1 wraps to a huge value, which FormFor turns into form 0.
      return a() - b();
    case Kind::kLess:
      return a() < b() ? 1 : 0;
    case Kind::kGreater:
      return a() > b() ? 1 : 0;
    case Kind::kLessEqual:
      return a() <= b() ? 1 : 0;
    case Kind::kGreaterEqual:
      return a() >= b() ? 1 : 0;
    case Kind::kEqual:
      return a() == b() ? 1 : 0;
    case Kind::kNotEqual:
      return a() != b() ? 1 : 0;
    case Kind::kAnd:
      return a() != 0 && b() != 0 ? 1 : 0;
    case Kind::kOr:
      return a() != 0 || b() != 0 ? 1 : 0;
    case Kind::kIf:
      return a() != 0 ? b() : Evaluate(nodes, node.c, n);
  }
  return 0;
}

// The value of `field` ("Language: ") in a catalog header, up to the line end.
std::string_view HeaderField(std::string_view header, std::string_view field) {
  // The first matching line wins, and a last line without a newline counts. The blank in
  // "Language: " belongs to the match, so "Language-Team: " is not taken for it. No match gives an
  // empty view.
  for (std::size_t at = 0; at < header.size();) {
    std::size_t end = header.find('\n', at);
    if (end == std::string_view::npos) end = header.size();
    const std::string_view line = header.substr(at, end - at);
    if (line.substr(0, field.size()) == field) return line.substr(field.size());
    at = end + 1;
  }
  return {};
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool little_endian = true;

  // Nothing when the four bytes are not all inside the file. Assembled byte by byte, so neither
  // alignment nor the machine's own byte order matters: 01 00 00 00 is 1 in a little-endian file
  // and 0x01000000 in a big-endian one.
  std::optional<std::uint32_t> Word(std::uint64_t at) const {
    if (at + 4 > bytes_.size()) return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes_.data() + at);
    if (little_endian) {
      return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
             (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }
    return static_cast<std::uint32_t>(b[3]) | (static_cast<std::uint32_t>(b[2]) << 8) |
           (static_cast<std::uint32_t>(b[1]) << 16) | (static_cast<std::uint32_t>(b[0]) << 24);
  }
  // Entry `index` of the string table at `table`: a length, then an offset
  // of a text that a NUL ends.
  std::optional<std::string_view> Text(std::uint64_t table, std::uint64_t index) const {
    const auto length = Word(table + 8 * index);
    const auto offset = Word(table + 8 * index + 4);
    if (!length || !offset) return std::nullopt;
    // Added in 64 bits, so two large 32-bit values cannot wrap past the check. The byte at `end`
    // must exist and be NUL, because Find and FindPlural hand texts out as C strings.
    const std::uint64_t end = std::uint64_t{*offset} + *length;
    if (end >= bytes_.size() || bytes_[end] != '\0') return std::nullopt;
    return bytes_.substr(*offset, *length);
  }

 private:
  std::string_view bytes_;
};

// Also tells the byte order: Read tries it as little-endian first, then as big-endian.
constexpr std::uint32_t kMagic = 0x950412DE;

bool NamesTheCLocale(std::string_view name) {
  // The rfind from position 0 tests for a prefix, so "C.UTF-8" counts and "ca" does not.
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

}  // namespace

PluralRule::PluralRule() {
  // Builds "n != 1", the rule of a catalog that gives none: node 2 compares node 0 (`n`) with node
  // 1 (the number 1), giving 0 for one and 1 for any other count.
  auto nodes = std::make_shared<std::vector<Node>>();
  nodes->push_back(Node{Kind::kN});
  nodes->push_back(Node{Kind::kNumber, 1});
  nodes->push_back(Node{Kind::kNotEqual, 0, 0, 1});
  nodes_ = std::move(nodes);
}

std::optional<PluralRule> PluralRule::Parse(std::string_view plural_forms) {
  const std::size_t count_at = plural_forms.find("nplurals=");
  // Searched for behind "nplurals=", whose length is the 9, so the count must come before the
  // rule. "nplurals=2; plural=(n != 1);" gives 2 forms and the expression "(n != 1)".
  const std::size_t rule_at =
      plural_forms.find("plural=", count_at == std::string_view::npos ? 0 : count_at + 9);
  if (count_at == std::string_view::npos || rule_at == std::string_view::npos) return std::nullopt;
  std::size_t forms = 0;
  // Stops reading digits once the count reaches 1000, so it stays at 9999 or less and cannot
  // overflow. A missing or zero count is refused below.
  for (std::size_t at = count_at + 9; at < plural_forms.size() && plural_forms[at] >= '0' &&
                                      plural_forms[at] <= '9' && forms < 1000;
       ++at) {
    forms = forms * 10 + static_cast<std::size_t>(plural_forms[at] - '0');
  }
  if (forms == 0) return std::nullopt;
  std::string_view expression = plural_forms.substr(rule_at + 7);
  expression = expression.substr(0, expression.find(';'));
  auto nodes = std::make_shared<std::vector<Node>>();
  const auto root = PluralParser(expression, *nodes).Parse();
  if (!root) return std::nullopt;
  // The evaluation starts at the last node: the root must be it.
  if (*root != nodes->size() - 1) nodes->push_back((*nodes)[*root]);
  PluralRule rule;
  rule.nodes_ = std::move(nodes);
  rule.forms_ = forms;
  return rule;
}

std::size_t PluralRule::FormFor(unsigned long n) const {
  // The root is the last node. A result outside the declared forms falls back to form 0, so
  // FindPlural never looks for a form beyond them.
  const unsigned long form = Evaluate(*nodes_, nodes_->size() - 1, n);
  return form < forms_ ? static_cast<std::size_t>(form) : 0;
}

std::optional<MessageCatalog> MessageCatalog::Read(std::string_view bytes) {
  Reader reader(bytes);
  const auto magic = reader.Word(0);
  if (!magic) return std::nullopt;
  if (*magic != kMagic) {
    reader.little_endian = false;
    if (reader.Word(0) != kMagic) return std::nullopt;
  }
  const auto revision = reader.Word(4);
  const auto count = reader.Word(8);
  const auto originals = reader.Word(12);
  const auto translations = reader.Word(16);
  // The upper 16 bits are the major revision: 0x00010002 passes with major 1, 0x00020000 is
  // refused.
  if (!revision || !count || !originals || !translations || (*revision >> 16) > 1) {
    return std::nullopt;
  }
  MessageCatalog catalog;
  // `count` is not checked in advance: Text fails at the first entry outside the file, which ends
  // the loop and rejects the whole catalog.
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto original = reader.Text(*originals, i);
    const auto translation = reader.Text(*translations, i);
    if (!original || !translation) return std::nullopt;
    // A plural entry holds singular and plural with a NUL between them; the key is the singular
    // alone, which is what FindPlural looks up.
    const std::string_view singular = original->substr(0, original->find('\0'));
    // The entry with the empty original is the header, not a message. If its plural rule is
    // missing or malformed, the default rule stays.
    if (singular.empty()) {
      catalog.language_ = std::string(HeaderField(*translation, "Language: "));
      if (const auto rule = PluralRule::Parse(HeaderField(*translation, "Plural-Forms: "))) {
        catalog.plural_ = *rule;
      }
      continue;
    }
    // An untranslated entry is left out, so Find returns null for it instead of an empty text. Of
    // duplicate originals the later one wins.
    if (!translation->empty()) catalog.translations_[singular] = *translation;
  }
  return catalog;
}

const char* MessageCatalog::Find(const char* text) const {
  const auto found = translations_.find(text);
  // For a plural entry this is the first form, as the C string ends at its NUL.
  return found == translations_.end() ? nullptr : found->second.data();
}

const char* MessageCatalog::FindPlural(const char* singular, unsigned long count) const {
  const auto found = translations_.find(singular);
  if (found == translations_.end()) return nullptr;
  std::string_view forms = found->second;
  // Skips one NUL-ended form per step: with "Datei", NUL, "Dateien" and form 1, it passes "Datei"
  // and returns "Dateien". Null when the entry has fewer forms than the rule asks for.
  for (std::size_t form = plural_.FormFor(count); form > 0; --form) {
    const std::size_t end = forms.find('\0');
    if (end == std::string_view::npos) return nullptr;
    forms.remove_prefix(end + 1);
  }
  return forms.data();
}

std::string ChooseCatalog(const LocaleVariables& variables, const std::string& system_locale,
                          const std::vector<std::string>& catalogs) {
  std::string locale = system_locale;
  // The first variable that is not empty decides, in this order; the system's locale counts only
  // when all three are empty.
  for (const std::string* value : {&variables.lc_all, &variables.lc_messages, &variables.lang}) {
    if (!value->empty()) {
      locale = *value;
      break;
    }
  }
  // Checked before the language list, so a C locale turns translation off even when `language` is
  // set.
  if (locale.empty() || NamesTheCLocale(locale)) return "";
  const std::string& list = variables.language.empty() ? locale : variables.language;
  // Ends because `at` becomes size + 1 after the last entry. Empty entries, as in "de::fr", match
  // nothing.
  for (std::size_t at = 0; at <= list.size();) {
    std::size_t end = list.find(':', at);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(at, end - at);
    at = end + 1;
    // "de_AT.UTF-8" gives `full` "de_AT" and `language` "de".
    const std::string full = entry.substr(0, entry.find_first_of(".@"));
    const std::string language = full.substr(0, full.find('_'));
    // Both names of an entry are tried before the next entry: "fr_CA:de" with catalogs "de" and
    // "fr" chooses "fr".
    for (const std::string& name : {full, language}) {
      for (const std::string& catalog : catalogs) {
        if (!name.empty() && name == catalog) return catalog;
      }
    }
  }
  return "";
}

}  // namespace ordnerpack
