#include "formats/base64.h"

#include <utility>

#include <gtest/gtest.h>

namespace quillnest_client {
namespace {

using namespace std::string_view_literals;

TEST(Base64, UsesTheStandardAlphabetWithPadding) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""}, {"q", "cQ=="}, {"qu", "cXU="}, {"\0\0\0\xFB\xFF\xFE"sv, "AAAA+//+"}};
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(encode_base64(bytes), text);
    EXPECT_EQ(decode_base64(text), bytes);
  }
}

TEST(Base64, OnlyTheCanonicalFormDecodes) {
  for (const char* text :
       {"cQ", "cQ=", "cQ===", "cR==", "cQ..", "c Q==", "cQ==\n", "cQ==cQ==", "-__-", "c", "===="}) {
    EXPECT_EQ(decode_base64(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace quillnest_client
