#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

// JSON documents (RFC 8259) that keep the order of their members. Reading and writing take time
// linear in the text, but for one sort of each object's names, whatever those names are.
namespace quillnest_client::json {

inline constexpr std::size_t MAX_DEPTH = 127;

// A value can be two bytes of text and a hundred of memory, so a text's length bounds too little.
// Arrays and objects count, member names do not.
inline constexpr std::size_t MAX_VALUES = 2 * 1024 * 1024;

struct Value;
struct Member;
using Array = std::vector<Value>;
using Object = std::vector<Member>;

// A number written without fraction or exponent is a std::uint64_t if it fits, or a std::int64_t
// if it is negative and fits; every other number is a finite double. Strings are valid UTF-8.
struct Value {
  std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string, Array,
               Object>
      data;

  // The content, or null when the value is of another type.
  template <typename T>
  const T* as() const {
    return std::get_if<T>(&data);
  }
  template <typename T>
  T* as() {
    return std::get_if<T>(&data);
  }

  // The first member of that name, or null, also when this is no object. Takes linear time.
  const Value* find(std::string_view name) const;
};

struct Member {
  std::string name;
  Value value;
};

enum class RepeatedNames {
  Merge,  // one member, in the place of the first and with the value of the last
  Keep,   // all of them, for callers that must notice the repetition
};

// Whichever the text comes to first.
enum class ParseError { NotJson, TooManyValues };

// Exactly one value in UTF-8, nested at most MAX_DEPTH deep, with only white space around it.
tl::expected<Value, ParseError> parse_within(std::string_view text, std::size_t max_values,
                                             RepeatedNames repeated = RepeatedNames::Merge);

// The same within MAX_VALUES, for callers to whom one failure is like the other.
std::optional<Value> parse(std::string_view text, RepeatedNames repeated = RepeatedNames::Merge);

// The value itself, and all inside it.
std::size_t count_values(const Value& value);

// The compact form: no white space, and only the escapes that JSON requires. Given its size, it is
// built without being moved.
std::string write(const Value& value, std::size_t expected_size = 0);

// The size of that form, found without building it.
std::size_t written_size(const Value& value);

// Appends `text`, which must be valid UTF-8, as a quoted JSON string.
void append_string(std::string& out, std::string_view text);

}  // namespace quillnest_client::json
