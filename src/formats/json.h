#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// JSON documents (RFC 8259) that keep the order of their members. Reading and writing take time
// linear in the text, but for one sort of each object's names, whatever those names are.
namespace quillnest_client::json {

inline constexpr std::size_t MAX_DEPTH = 127;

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

// Exactly one value in UTF-8, nested at most MAX_DEPTH deep, with only white space around it.
std::optional<Value> parse(std::string_view text, RepeatedNames repeated = RepeatedNames::Merge);

// The compact form: no white space, and only the escapes that JSON requires.
std::string write(const Value& value);

// Appends `text`, which must be valid UTF-8, as a quoted JSON string.
void append_string(std::string& out, std::string_view text);

}  // namespace quillnest_client::json
