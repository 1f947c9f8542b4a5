#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <string_view>

#include "formats/text.h"

namespace quillnest_client::jsonpath {

// Takes a text apart from the front. The text must outlive the scanner and the views it returns.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : rest_(text) {}

  bool at_end() const { return rest_.empty(); }
  bool at(std::string_view token) const { return rest_.starts_with(token); }
  bool at_one_of(std::string_view characters) const {
    return !at_end() && characters.find(rest_.front()) != std::string_view::npos;
  }

  // Takes the token if it comes next.
  bool take(std::string_view token) {
    const bool found = at(token);
    rest_.remove_prefix(found ? token.size() : 0);
    return found;
  }

  std::string_view take_while(std::predicate<char> auto wanted) {
    return take_bytes(std::ranges::find_if_not(rest_, wanted) - rest_.begin());
  }

  // Takes the bytes of one character, or none at the end.
  std::string_view take_char() { return take_bytes(at_end() ? 0 : first_char(rest_).length); }

 private:
  std::string_view take_bytes(std::size_t count) {
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(count);
    return taken;
  }

  std::string_view rest_;
};

}  // namespace quillnest_client::jsonpath
