#include "inspector/line_reader.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quillnest_client::inspector {
namespace {

TEST(LineReader, LinesOfAnyLengthComeOutWhole) {
  std::vector<std::string> lines = {""};
  std::string content = "\n";
  for (std::size_t length = 1; length <= 1024 * 1024; length *= 2) {
    for (const std::size_t nearby : {length - 1, length, length + 1}) {
      lines.emplace_back(nearby, static_cast<char>('0' + lines.size()));
      content += lines.back() + '\n';
    }
  }
  const test::TempDir dir;
  LineReader reader = LineReader::open(dir.write("lines", content)).value();
  for (const std::string& line : lines) {
    ASSERT_TRUE(reader.next().value() == line) << "a line of " << line.size() << " bytes";
  }
  EXPECT_EQ(reader.next().value(), std::nullopt);
}

TEST(LineReader, TheRestOfAnUnfinishedLineIsNotTakenForANewOne) {
  const test::TempDir dir;
  const auto file = dir.write("lines", "whole\nunfin");
  LineReader reader = LineReader::open(file).value();
  EXPECT_EQ(reader.next().value(), "whole");
  EXPECT_EQ(reader.next().value(), "unfin");
  std::ofstream(file, std::ios::app) << "ished\n";
  EXPECT_EQ(reader.next().value(), std::nullopt);
}

}  // namespace
}  // namespace quillnest_client::inspector
