#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace re2 {
class RE2;
}

namespace quillnest_client::jsonpath {

inline constexpr std::size_t MAX_PATTERN_BYTES = 4096;

// The memory of a pattern also bounds the time to compile it and the time per byte of text, so a
// pattern that the document supplies gets less.
inline constexpr std::size_t PATH_PATTERN_MEMORY = 8 * 1024 * 1024;
inline constexpr std::size_t DOCUMENT_PATTERN_MEMORY = 256 * 1024;

// A regular expression in the I-Regexp syntax (RFC 9485), in which "^" and "$" are anchors.
// Matching takes time linear in the text, and nothing is ever logged. All texts are valid UTF-8.
class Pattern {
 public:
  // A pattern matches nothing if it is invalid or too big: longer than MAX_PATTERN_BYTES, with
  // counts that repeat something over 1000 times, or in need of more than `max_memory` bytes.
  Pattern(std::string_view source, std::size_t max_memory);
  ~Pattern();

  bool matches(std::string_view text) const;
  bool occurs_in(std::string_view text) const;

 private:
  std::unique_ptr<const re2::RE2> compiled_;
};

}  // namespace quillnest_client::jsonpath
