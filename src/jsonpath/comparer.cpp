#include "jsonpath/comparer.h"

#include <algorithm>
#include <compare>

namespace quillnest_client::jsonpath {
namespace {

// A double would round the larger integers, and so take neighbouring ids for equal.
std::optional<long double> as_number(const json::Value& value) {
  if (const auto* number = value.as<std::uint64_t>()) {
    return static_cast<long double>(*number);
  }
  if (const auto* number = value.as<std::int64_t>()) {
    return static_cast<long double>(*number);
  }
  if (const auto* number = value.as<double>()) {
    return *number;
  }
  return std::nullopt;
}

// Only numbers and strings have an order. That of UTF-8 bytes is that of the code points.
std::partial_ordering order(const json::Value& a, const json::Value& b) {
  if (const auto x = as_number(a), y = as_number(b); x && y) {
    return *x <=> *y;
  }
  if (const auto* x = a.as<std::string>(), *y = b.as<std::string>(); x && y) {
    return *x <=> *y;
  }
  return std::partial_ordering::unordered;
}

}  // namespace

bool Comparer::holds(const json::Value* left, Relation relation, const json::Value* right) {
  const bool both = left != nullptr && right != nullptr;
  switch (relation) {
    case Relation::EQUAL:
      return left == right || (both && equal(*left, *right));
    case Relation::NOT_EQUAL:
      return !holds(left, Relation::EQUAL, right);
    case Relation::LESS:
      return both && std::is_lt(order(*left, *right));
    case Relation::GREATER:
      return both && std::is_gt(order(*left, *right));
    case Relation::AT_MOST:
      return holds(left, Relation::LESS, right) || holds(left, Relation::EQUAL, right);
    case Relation::AT_LEAST:
      return holds(left, Relation::GREATER, right) || holds(left, Relation::EQUAL, right);
  }
  return false;
}

bool Comparer::equal(const json::Value& a, const json::Value& b) {
  if (const auto* x = a.as<json::Object>(), *y = b.as<json::Object>(); x && y) {
    return equal_objects(*x, *y);
  }
  if (const auto* x = a.as<json::Array>(), *y = b.as<json::Array>(); x && y) {
    return std::ranges::equal(
        *x, *y, [this](const json::Value& p, const json::Value& q) { return equal(p, q); });
  }
  if (const auto* x = a.as<bool>(), *y = b.as<bool>(); x && y) {
    return *x == *y;
  }
  return (a.as<std::nullptr_t>() && b.as<std::nullptr_t>()) || std::is_eq(order(a, b));
}

bool Comparer::equal_objects(const json::Object& a, const json::Object& b) {
  const auto equal_members = [this](const json::Member* p, const json::Member* q) {
    return p->name == q->name && equal(p->value, q->value);
  };
  return a.size() == b.size() && std::ranges::equal(by_name(a), by_name(b), equal_members);
}

const Comparer::Members& Comparer::by_name(const json::Object& object) {
  Members& members = sorted_[&object];
  if (members.empty()) {
    for (const json::Member& member : object) {
      members.push_back(&member);
    }
    std::ranges::sort(members, {}, &json::Member::name);
  }
  return members;
}

}  // namespace quillnest_client::jsonpath
