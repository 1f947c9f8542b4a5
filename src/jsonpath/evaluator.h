#pragma once

#include <vector>

#include "formats/json.h"
#include "jsonpath/query.h"

// Documents may be hostile: no part of a path is worked out twice for the same node, and a part
// without "@" only once. They must be as json::parse makes them by default, limited in depth and
// free of repeated names. Threads may share a path.
namespace quillnest_client::jsonpath {

// Pointers into the document: each selected node once, in no particular order.
std::vector<const json::Value*> select(const Query& path, const json::Value& document);

// Sets each node to null that the path selects in the unchanged document, and gives those places,
// for a caller that has something else to put there. A node inside another goes with the outer one.
// The root is never changed, and no member or element is added or removed.
std::vector<json::Value*> set_to_null(const Query& path, json::Value& document);

}  // namespace quillnest_client::jsonpath
