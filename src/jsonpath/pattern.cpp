#include "jsonpath/pattern.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <re2/re2.h>
#include <utf8proc.h>

#include "formats/text.h"
#include "jsonpath/scanner.h"

namespace quillnest_client::jsonpath {
namespace {

constexpr std::string_view CATEGORIES[] = {
    "L",  "Ll", "Lm", "Lo", "Lt", "Lu", "M",  "Mc", "Me", "Mn", "N",  "Nd",
    "Nl", "No", "P",  "Pc", "Pd", "Pe", "Pf", "Pi", "Po", "Ps", "Z",  "Zl",
    "Zp", "Zs", "S",  "Sc", "Sk", "Sm", "So", "C",  "Cc", "Cf", "Cn", "Co",
};

// The category Cn, as the inside of a character class.
std::string list_unassigned() {
  constexpr char32_t END = 0x110000;
  const auto is_unassigned = [](char32_t c) {
    return c < END && utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_CN;
  };
  std::string ranges;
  for (char32_t c = 0; c < END; ++c) {
    if (is_unassigned(c)) {
      append_utf8(ranges, c);
      while (is_unassigned(c + 1)) {
        ++c;
      }
      ranges += '-';
      append_utf8(ranges, c);
    }
  }
  return ranges;
}

// As the inside of a character class. RE2 does not know Cn, and leaves it out of C.
std::string spell_category(std::string_view name, bool complement) {
  if (name != "C" && name != "Cn") {
    return fmt::format("\\{}{{{}}}", complement ? 'P' : 'p', name);
  }
  if (complement) {
    return fmt::format(R"(\pL\pM\pN\pP\pS\pZ{})", name == "C" ? "" : R"(\pC)");
  }
  static const std::string UNASSIGNED = list_unassigned();
  return name == "C" ? UNASSIGNED + R"(\pC)" : UNASSIGNED;
}

// Respells a pattern for RE2, refusing all that RE2 would read but I-Regexp lacks, such as "\d",
// "(?i)" and "a*?". Unpaired parentheses and ranges that run backwards are left for RE2 to refuse.
// Each private method copies what it is named for, and tells whether that was well-formed.
class Translator {
 public:
  explicit Translator(std::string_view source) : in_(source) {}

  std::optional<std::string> translate() {
    while (!in_.at_end()) {
      if (!copy_one_of("(|") && !(atom() && quantifier())) {
        return std::nullopt;
      }
    }
    return std::move(out_);
  }

 private:
  bool copy_one_of(std::string_view characters) {
    const bool found = in_.at_one_of(characters);
    out_ += found ? in_.take_char() : "";
    return found;
  }

  bool atom() {
    if (copy_one_of(")^$")) {
      return true;
    }
    if (in_.take(".")) {
      out_ += R"([^\n\r])";
      return true;
    }
    if (copy_one_of("[")) {
      return rest_of_class();
    }
    if (at_category()) {
      out_ += '[';
      const bool valid = category();
      out_ += ']';
      return valid;
    }
    return character("*+?]{}");
  }

  bool quantifier() {
    if (copy_one_of("*+?") || !copy_one_of("{")) {
      return true;
    }
    if (!count() || (copy_one_of(",") && !in_.at("}") && !count())) {
      return false;
    }
    return copy_one_of("}");
  }

  // RE2 would take a count with a leading zero, or a huge one, for ordinary characters.
  bool count() {
    const auto number = parse_decimal<std::uint16_t>(in_.take_while(is_ascii_digit));
    out_ += std::to_string(number.value_or(0));
    return number.has_value();
  }

  bool rest_of_class() {
    copy_one_of("^");
    // A hyphen stands for itself only in the first or the last place.
    bool first = true;
    do {
      if ((first || in_.at("-]")) && in_.take("-")) {
        out_ += R"(\-)";
      } else if (!(at_category() ? category() : range())) {
        return false;
      }
      first = false;
    } while (!copy_one_of("]"));
    return true;
  }

  bool range() {
    constexpr std::string_view RESERVED = "-[]";
    return character(RESERVED) && (in_.at("-]") || !copy_one_of("-") || character(RESERVED));
  }

  bool at_category() const { return in_.at("\\p") || in_.at("\\P"); }

  bool category() {
    const bool complement = in_.take("\\P{");
    if (!complement && !in_.take("\\p{")) {
      return false;
    }
    const std::string_view name = in_.take_while(is_ascii_letter);
    out_ += spell_category(name, complement);
    return std::ranges::count(CATEGORIES, name) != 0 && in_.take("}");
  }

  // One that stands for itself; those in `reserved` must be escaped.
  bool character(std::string_view reserved) {
    if (in_.take("\\")) {
      out_ += '\\';
      return copy_one_of("()*+-.?[\\]^nrt{|}");
    }
    if (in_.at_end() || in_.at_one_of(reserved)) {
      return false;
    }
    out_ += re2::RE2::QuoteMeta(in_.take_char());
    return true;
  }

  Scanner in_;
  std::string out_;
};

}  // namespace

Pattern::Pattern(std::string_view source, std::size_t max_memory) {
  // RE2 parses without regard to its memory limit, and on a huge pattern it logs even when told
  // not to.
  if (source.size() > MAX_PATTERN_BYTES) {
    return;
  }
  if (const auto translated = Translator(source).translate()) {
    re2::RE2::Options options;
    options.set_log_errors(false);
    options.set_never_capture(true);
    options.set_max_mem(static_cast<std::int64_t>(max_memory));
    compiled_ = std::make_unique<re2::RE2>(*translated, options);
  }
}

Pattern::~Pattern() = default;

bool Pattern::matches(std::string_view text) const {
  return compiled_ && re2::RE2::FullMatch(text, *compiled_);
}

bool Pattern::occurs_in(std::string_view text) const {
  return compiled_ && re2::RE2::PartialMatch(text, *compiled_);
}

}  // namespace quillnest_client::jsonpath
