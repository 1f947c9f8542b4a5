#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "jsonpath/query.h"

namespace quillnest_client::jsonpath {

// How deep filters, parentheses and length() calls may stand inside one another.
inline constexpr std::size_t MAX_NESTING = 64;

// How deep queries that start at "$" may stand inside one another, the path itself included. Each
// can add the whole depth of the document to the evaluator's stack.
inline constexpr std::size_t MAX_ROOT_NESTING = 8;

// Nothing unless `path` is a well-formed and well-typed query within these limits. Accepts any
// bytes, of any length. The patterns written in the path are compiled too, which can take long.
std::optional<Query> compile(std::string_view path);

}  // namespace quillnest_client::jsonpath
