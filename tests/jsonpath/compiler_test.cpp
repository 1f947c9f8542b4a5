#include "jsonpath/compiler.h"

#include <initializer_list>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/repeat.h"

namespace quillnest_client::jsonpath {
namespace {

using test::repeat;

void expect_invalid(std::initializer_list<std::string_view> paths) {
  for (const std::string_view path : paths) {
    EXPECT_FALSE(compile(path)) << path;
  }
}

TEST(PathCompiler, BlanksMayStandOnlyWhereTheGrammarHasThem) {
  EXPECT_TRUE(compile("$ .k\t[ 'k' ,\n1 : 9 : 2 , : ]\r..*"));
  EXPECT_TRUE(compile("$[ ? ! ( @ .k >= length( @.m ) ) || ! search( @ , 'x' ) && count( @ )>0 ]"));
  expect_invalid({" $.k", "$.k ", "$. k", "$.. k", "$[- 3]", "$[?count (@.*)>0]", "$[?@.k = = 3]"});
}

TEST(PathCompiler, MalformedSegmentsAreInvalid) {
  expect_invalid({"", "k", "@.k", "$k", "$.", "$..", "$...k", "$.[3]", "$.3k", "$.k-m", "$.\xFF"});
  expect_invalid({"$[]", "$[3,]", "$[3", "$[3]]", "$[3 4]", "$[k]", "$[1:2:3:4]"});
}

TEST(PathCompiler, IntegersAreCanonicalAndExactInADouble) {
  EXPECT_TRUE(compile("$[9007199254740991,-9007199254740991:0]"));
  expect_invalid({"$[9007199254740992]", "$[:-9007199254740992]", "$[::99999999999999999999]"});
  expect_invalid({"$[07]", "$[-0]", "$[+7]", "$[7.0]", "$[1:07]", "$[::-]"});
}

TEST(PathCompiler, MalformedStringsAreInvalid) {
  expect_invalid({"$['k", "$['k\\", "$['k\"]", "$['\n']", R"($['\"'])", R"($["\'"])"});
  expect_invalid({R"($['\x41'])", R"($['\u12'])", R"($['\uD83D'])", R"($['\uDE00'])"});
}

TEST(PathCompiler, MalformedFiltersAreInvalid) {
  expect_invalid({"$[?]", "$[?()]", "$[?(@.k]", "$[?@.k&&]", "$[?@.k|@.m]", "$[?1<@.k<3]"});
  expect_invalid({"$[?!!@.k]", "$[?!@.k==3]", "$[?(@.k)==3]", "$[?size(@)==3]"});
  expect_invalid({"$[?@==[]]", "$[?@==True]", "$[?@==3.]", "$[?@==03]", "$[?@==1e999]"});
}

TEST(PathCompiler, ExpressionsMustBeWellTyped) {
  EXPECT_TRUE(compile("$[?length(value(@..k)) == count($.*) && match(length(3), @['k'][-1])]"));
  // A value where a test belongs, and the reverse.
  expect_invalid({"$[?true]", "$[?length(@)]", "$[?value(@.k)]", "$[?match(@,'x')==true]"});
  // Several nodes where a value belongs, and the reverse.
  expect_invalid({"$[?@.*==3]", "$[?3==@..k]", "$[?@[0,1]==3]", "$[?length(@[:1])==3]"});
  expect_invalid({"$[?search(@[?@],'x')]", "$[?count('k')==1]", "$[?value(value(@))==1]"});
  // The wrong number of arguments.
  expect_invalid({"$[?length()==1]", "$[?count(@,@)==1]", "$[?match(@)]", "$[?match(@,@,@)]"});
}

TEST(PathCompiler, EveryKindOfNestingIsLimited) {
  for (const std::size_t depth : {MAX_NESTING, MAX_NESTING + 1, std::size_t{1'000'000}}) {
    const std::string closing = repeat(")", depth - 1);
    const std::string paths[] = {
        fmt::format("${}{}", repeat("[?@", depth), repeat("]", depth)),
        fmt::format("${}{}", repeat("[?count(@", depth), repeat(")>0]", depth)),
        fmt::format("$[?{}@{}]", repeat("!(", depth - 1), closing),
        fmt::format("$[?{}@{}>0]", repeat("length(", depth - 1), closing),
    };
    for (const std::string& path : paths) {
      EXPECT_EQ(compile(path).has_value(), depth == MAX_NESTING) << path.substr(0, 20) << depth;
    }
  }
  EXPECT_FALSE(compile(repeat("$[?", MAX_ROOT_NESTING) + '$' + repeat("]", MAX_ROOT_NESTING)));
}

}  // namespace
}  // namespace quillnest_client::jsonpath
