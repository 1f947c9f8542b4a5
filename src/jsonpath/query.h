#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "formats/json.h"
#include "jsonpath/pattern.h"

// A compiled JSONPath (RFC 9535). The standard's three types are Query (nodes), Operand (a value)
// and Test (logical), so an expression that is not well-typed cannot be represented.
namespace quillnest_client::jsonpath {

struct Test;
struct Operand;

struct Name {
  std::string text;
};

struct Wildcard {};

// Here and in a slice, a negative position counts from the end of the array.
struct Index {
  std::int64_t position;
};

struct Slice {
  std::optional<std::int64_t> start;
  std::optional<std::int64_t> end;
  std::int64_t step = 1;
};

// Holds when all tests of one alternative do: "a && b || c" is {{a, b}, {c}}. Chains are lists,
// not trees, so that their length costs no stack.
struct Condition {
  std::vector<std::vector<Test>> alternatives;
};

using Selector = std::variant<Name, Wildcard, Index, Slice, Condition>;

struct Segment {
  std::vector<Selector> selectors;
  bool descendant = false;  // written with ".."
};

struct Query {
  std::vector<Segment> segments;
  bool relative = false;  // starts at "@", the node that a filter is testing, rather than at "$"
};

// value(query), and also a singular query that stands for its value.
struct ValueOf {
  Query query;
};

struct CountOf {
  Query query;
};

struct LengthOf {
  std::shared_ptr<const Operand> argument;
};

struct Operand {
  std::variant<json::Value, ValueOf, CountOf, LengthOf> form;
  bool relative = false;  // may differ from one tested node to the next
};

struct Exists {
  Query query;
};

enum class Relation : std::uint8_t { EQUAL, NOT_EQUAL, LESS, AT_MOST, GREATER, AT_LEAST };

struct Comparison {
  Operand left;
  Relation relation;
  Operand right;
};

struct PatternTest {
  Operand text;
  Operand pattern;
  bool whole_text;                         // match() rather than search()
  std::shared_ptr<const Pattern> written;  // null unless the pattern is a string in the path
};

struct Test {
  std::variant<Exists, Comparison, PatternTest, Condition> form;
  bool relative = false;  // may differ from one tested node to the next
  bool negated = false;
};

}  // namespace quillnest_client::jsonpath
