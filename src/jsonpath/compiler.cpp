#include "jsonpath/compiler.h"

#include <algorithm>
#include <utility>

#include "formats/text.h"
#include "jsonpath/scanner.h"

namespace quillnest_client::jsonpath {
namespace {

constexpr std::uint64_t MAX_INTEGER = (std::uint64_t{1} << 53) - 1;

constexpr std::string_view BLANKS = " \t\n\r";
constexpr std::string_view QUERY_STARTS = "$@";
constexpr std::string_view QUOTES = "'\"";

// "<=" stands before "<", which would otherwise take its first half.
constexpr std::pair<std::string_view, Relation> RELATIONS[] = {
    {"==", Relation::EQUAL},    {"!=", Relation::NOT_EQUAL}, {"<=", Relation::AT_MOST},
    {">=", Relation::AT_LEAST}, {"<", Relation::LESS},       {">", Relation::GREATER},
};

bool is_blank(char c) {
  return BLANKS.find(c) != std::string_view::npos;
}

bool is_name_byte(char c) {
  return is_ascii_letter(c) || is_ascii_digit(c) || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Of a number, true, false or null.
bool is_literal_byte(char c) {
  return is_ascii_letter(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
}

bool is_singular(const Segment& segment) {
  return !segment.descendant && segment.selectors.size() == 1 &&
         (std::holds_alternative<Name>(segment.selectors.front()) ||
          std::holds_alternative<Index>(segment.selectors.front()));
}

// Only a query that can never select two nodes may stand for a value.
std::optional<Operand> as_operand(Query query) {
  if (!std::ranges::all_of(query.segments, is_singular)) {
    return std::nullopt;
  }
  const bool relative = query.relative;
  return Operand{ValueOf{std::move(query)}, relative};
}

std::shared_ptr<const Pattern> compile_if_written(const Operand& pattern) {
  const auto* literal = std::get_if<json::Value>(&pattern.form);
  const auto* source = literal ? literal->as<std::string>() : nullptr;
  return source ? std::make_shared<Pattern>(*source, PATH_PATTERN_MEMORY) : nullptr;
}

// Recursive descent. Each method reads what it is named for; after a failure, the place in the
// text means nothing.
class Parser {
 public:
  explicit Parser(std::string_view path) : in_(path) {}

  std::optional<Query> path() {
    auto parsed = in_.at("$") ? query() : std::nullopt;
    return in_.at_end() ? std::move(parsed) : std::nullopt;
  }

 private:
  // Takes the token with the blanks around it, or nothing at all.
  bool take_spaced(std::string_view token) {
    Scanner ahead = in_;
    ahead.take_while(is_blank);
    if (!ahead.take(token)) {
      return false;
    }
    ahead.take_while(is_blank);
    in_ = ahead;
    return true;
  }

  bool take_closing(std::string_view bracket) {
    in_.take_while(is_blank);
    return in_.take(bracket);
  }

  // Every way in which the grammar can recur leads through here.
  template <typename T>
  std::optional<T> nested(std::optional<T> (Parser::*read)()) {
    if (nesting_ == MAX_NESTING) {
      return std::nullopt;
    }
    ++nesting_;
    in_.take_while(is_blank);
    auto parsed = (this->*read)();
    --nesting_;
    return parsed;
  }

  std::optional<Query> query() {
    Query parsed{.relative = in_.take("@")};
    if (!parsed.relative && (!in_.take("$") || ++root_nesting_ > MAX_ROOT_NESTING)) {
      return std::nullopt;
    }
    while (skip_to_segment()) {
      auto next = segment();
      if (!next) {
        return std::nullopt;
      }
      parsed.segments.push_back(std::move(*next));
    }
    root_nesting_ -= parsed.relative ? 0 : 1;
    return parsed;
  }

  // Blanks may stand before a segment, but not at the end of a path.
  bool skip_to_segment() {
    Scanner ahead = in_;
    ahead.take_while(is_blank);
    if (!ahead.at_one_of(".[")) {
      return false;
    }
    in_ = ahead;
    return true;
  }

  std::optional<Segment> segment() {
    Segment parsed{.descendant = in_.take("..")};
    const bool bracketed = in_.take("[");
    if (!bracketed && !parsed.descendant) {
      in_.take(".");
    }
    do {
      auto next = bracketed ? selector() : shorthand();
      if (!next) {
        return std::nullopt;
      }
      parsed.selectors.push_back(std::move(*next));
    } while (bracketed && take_spaced(","));
    if (bracketed && !take_closing("]")) {
      return std::nullopt;
    }
    return parsed;
  }

  std::optional<Selector> shorthand() {
    if (in_.take("*")) {
      return Wildcard{};
    }
    const std::string_view name = in_.take_while(is_name_byte);
    if (name.empty() || is_ascii_digit(name.front())) {
      return std::nullopt;
    }
    return Name{std::string(name)};
  }

  std::optional<Selector> selector() {
    in_.take_while(is_blank);
    if (in_.take("*")) {
      return Wildcard{};
    }
    if (in_.take("?")) {
      return nested(&Parser::condition);
    }
    if (!in_.at_one_of(QUOTES)) {
      return index_or_slice();
    }
    auto name = quoted();
    if (!name) {
      return std::nullopt;
    }
    return Name{std::move(*name->as<std::string>())};
  }

  std::optional<Selector> index_or_slice() {
    const auto start = integer();
    if (!take_spaced(":")) {
      return start ? std::optional<Selector>(Index{*start}) : std::nullopt;
    }
    const auto end = integer();
    const auto step = take_spaced(":") ? integer() : std::nullopt;
    return Slice{start, end, step.value_or(1)};
  }

  // Takes nothing unless the integer is valid, so that what is read next fails on a bad one.
  std::optional<std::int64_t> integer() {
    Scanner ahead = in_;
    const bool negative = ahead.take("-");
    const std::string_view digits = ahead.take_while(is_ascii_digit);
    const auto magnitude = parse_decimal<std::uint64_t>(digits);
    if (!magnitude || *magnitude > MAX_INTEGER ||
        (digits.starts_with('0') && (negative || digits.size() > 1))) {
      return std::nullopt;
    }
    in_ = ahead;
    return static_cast<std::int64_t>(*magnitude) * (negative ? -1 : 1);
  }

  // But for the choice of quotes this is a JSON string, so it is respelled and read as one.
  std::optional<json::Value> quoted() {
    const std::string_view quote = in_.take_char();
    std::string respelled = "\"";
    while (!in_.take(quote)) {
      const bool escaped = in_.take("\\");
      const std::string_view c = in_.take_char();
      if (c.empty() || (escaped && contains(QUOTES, c) && c != quote)) {
        return std::nullopt;
      }
      if (c == "\"" || (escaped && c != "'")) {
        respelled += '\\';
      }
      respelled += c;
    }
    return json::parse(respelled + '"');
  }

  std::optional<Condition> condition() {
    Condition parsed;
    do {
      auto& tests = parsed.alternatives.emplace_back();
      do {
        auto next = test();
        if (!next) {
          return std::nullopt;
        }
        tests.push_back(std::move(*next));
      } while (take_spaced("&&"));
    } while (take_spaced("||"));
    return parsed;
  }

  std::optional<Test> test() {
    if (!take_spaced("!")) {
      return plain_test();
    }
    auto parsed = plain_test();
    // A comparison can be negated only in parentheses.
    if (!parsed || std::holds_alternative<Comparison>(parsed->form)) {
      return std::nullopt;
    }
    parsed->negated = true;
    return parsed;
  }

  std::optional<Test> plain_test() {
    if (in_.take("(")) {
      auto inner = nested(&Parser::condition);
      if (!inner || !take_closing(")")) {
        return std::nullopt;
      }
      return Test{.form = std::move(*inner), .relative = true};
    }
    if (const bool whole_text = in_.take("match("); whole_text || in_.take("search(")) {
      return pattern_test(whole_text);
    }
    if (!in_.at_one_of(QUERY_STARTS)) {
      return comparison(operand());
    }
    auto nodes = query();
    if (!nodes) {
      return std::nullopt;
    }
    in_.take_while(is_blank);
    if (in_.at_one_of("=!<>")) {
      return comparison(as_operand(std::move(*nodes)));
    }
    const bool relative = nodes->relative;
    return Test{Exists{std::move(*nodes)}, relative};
  }

  std::optional<Test> pattern_test(bool whole_text) {
    auto text = operand();
    auto pattern = text && take_spaced(",") ? operand() : std::nullopt;
    if (!pattern || !take_closing(")")) {
      return std::nullopt;
    }
    const bool relative = text->relative || pattern->relative;
    auto written = compile_if_written(*pattern);
    return Test{PatternTest{std::move(*text), std::move(*pattern), whole_text, std::move(written)},
                relative};
  }

  std::optional<Test> comparison(std::optional<Operand> left) {
    const auto between = left ? relation() : std::nullopt;
    auto right = between ? operand() : std::nullopt;
    if (!right) {
      return std::nullopt;
    }
    const bool relative = left->relative || right->relative;
    return Test{Comparison{std::move(*left), *between, std::move(*right)}, relative};
  }

  std::optional<Relation> relation() {
    for (const auto& [token, meaning] : RELATIONS) {
      if (take_spaced(token)) {
        return meaning;
      }
    }
    return std::nullopt;
  }

  std::optional<Operand> operand() {
    in_.take_while(is_blank);
    if (in_.at_one_of(QUERY_STARTS)) {
      auto nodes = query();
      return nodes ? as_operand(std::move(*nodes)) : std::nullopt;
    }
    if (in_.take("value(")) {
      return function_of_query<ValueOf>();
    }
    if (in_.take("count(")) {
      return function_of_query<CountOf>();
    }
    if (in_.take("length(")) {
      return length();
    }
    auto literal = in_.at_one_of(QUOTES) ? quoted() : json::parse(in_.take_while(is_literal_byte));
    if (!literal) {
      return std::nullopt;
    }
    return Operand{std::move(*literal)};
  }

  template <typename Function>
  std::optional<Operand> function_of_query() {
    in_.take_while(is_blank);
    auto argument = query();
    if (!argument || !take_closing(")")) {
      return std::nullopt;
    }
    const bool relative = argument->relative;
    return Operand{Function{std::move(*argument)}, relative};
  }

  std::optional<Operand> length() {
    auto argument = nested(&Parser::operand);
    if (!argument || !take_closing(")")) {
      return std::nullopt;
    }
    const bool relative = argument->relative;
    return Operand{LengthOf{std::make_shared<Operand>(std::move(*argument))}, relative};
  }

  Scanner in_;
  std::size_t nesting_ = 0;
  std::size_t root_nesting_ = 0;
};

}  // namespace

std::optional<Query> compile(std::string_view path) {
  return is_valid_utf8(path) ? Parser(path).path() : std::nullopt;
}

}  // namespace quillnest_client::jsonpath
