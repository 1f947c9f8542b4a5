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

// Gives each node that the path selects in the unchanged document a copy of `replacement`, which
// must not be part of the document. Where a node and its ancestor are both selected, the
// ancestor's replacement stands. The root is never replaced, and nothing is added or removed.
void replace(const Query& path, json::Value& document, const json::Value& replacement);

}  // namespace quillnest_client::jsonpath
