#pragma once

#include <unordered_map>
#include <vector>

#include "formats/json.h"
#include "jsonpath/query.h"

namespace quillnest_client::jsonpath {

// Compares values as filters do. It sorts each object that it meets once and remembers the order,
// so those objects must outlive it unchanged. Beyond that, a comparison takes time linear in the
// smaller side.
class Comparer {
 public:
  // A null pointer is the absence of a value, which equals only itself.
  bool holds(const json::Value* left, Relation relation, const json::Value* right);

 private:
  using Members = std::vector<const json::Member*>;

  bool equal(const json::Value& a, const json::Value& b);
  bool equal_objects(const json::Object& a, const json::Object& b);
  const Members& by_name(const json::Object& object);

  std::unordered_map<const json::Object*, Members> sorted_;
};

}  // namespace quillnest_client::jsonpath
