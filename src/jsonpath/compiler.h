#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "jsonpath/query.h"

namespace quillnest_client::jsonpath {

// How deep filters, parentheses and length() calls may stand inside one another.
inline constexpr std::size_t MAX_NESTING = 32;

// Nothing unless `path` is a well-formed and well-typed query within MAX_NESTING. Accepts any
// bytes, of any length.
std::optional<Query> compile(std::string_view path);

}  // namespace quillnest_client::jsonpath
