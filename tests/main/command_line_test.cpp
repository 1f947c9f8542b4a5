#include "main/command_line.h"

#include <vector>

#include <gmock/gmock.h>

namespace quillnest_client {
namespace {

TEST(CommandLine, WithoutAProgramNameTheUsageShowsOurOwn) {
  for (const auto& arguments : {std::vector<const char*>{}, std::vector{""}}) {
    EXPECT_THAT(parse_command_line(arguments).error().message,
                testing::StartsWith("Использование:\nquillnest-client HTTP <"));
  }
}

}  // namespace
}  // namespace quillnest_client
