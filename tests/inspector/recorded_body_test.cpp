#include "inspector/recorded_body.h"

#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quillnest_client::inspector {
namespace {

TEST(BodyComparison, OnlyTheBytesCountAndNotHowTheChunksFall) {
  // "<" begins a chunk of the body before the rules, ">" one of the body after them.
  const std::pair<std::vector<std::string_view>, bool> cases[] = {
      {{}, false},
      {{"<ab", ">ab", "<c", ">c"}, false},
      {{"<abcde", ">a", "<f", ">bcd", "<g", ">efghi", "<h", "<i"}, false},
      {{">ab", "<", "<ab"}, false},
      {{"<ab", ">aB", "<c", ">c"}, true},
      {{"<ab", ">a"}, true},
      {{"<ab", ">abc"}, true},
      {{"<a", "<a"}, true},
  };
  for (const auto& [chunks, differ] : cases) {
    using enum BodyComparison::Side;
    BodyComparison comparison;
    for (const std::string_view chunk : chunks) {
      comparison.append(chunk.starts_with('<') ? Pre : Post, chunk.substr(1));
    }
    EXPECT_EQ(comparison.sides_differ(), differ) << testing::PrintToString(chunks);
  }
}

}  // namespace
}  // namespace quillnest_client::inspector
