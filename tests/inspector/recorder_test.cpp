#include "inspector/recorder.h"

#include <vector>

#include <gmock/gmock.h>

#include "formats/local_time.h"
#include "platform/file.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace quillnest_client::inspector {
namespace {

namespace fs = std::filesystem;

Task<> start_session(fs::path directory) {
  const SessionMeta meta{"HTTP", "", 80, ""};
  EXPECT_TRUE(co_await Recorder::create(directory, meta));
}

TEST(Recorder, ANameClashLeavesEarlierFilesAlone) {
  const test::TempDir directory;
  // Whichever second the session starts in, its name is taken twice over.
  const Time now = std::chrono::system_clock::now();
  for (Time second = now; second < now + test::PATIENCE; second += std::chrono::seconds(1)) {
    directory.write(format_local(second, "%Y-%m-%dT%H-%M-%S.jsonl"), "earlier");
    directory.write(format_local(second, "%Y-%m-%dT%H-%M-%S_2.jsonl"), "earlier");
  }
  test::run_task(start_session(directory.path()));

  std::vector<std::string> written;
  for (const fs::path& file : fs::directory_iterator(directory.path())) {
    if (read_file(file).value() != "earlier") {
      written.push_back(file);
    }
  }
  EXPECT_THAT(written, testing::ElementsAre(testing::EndsWith("_3.jsonl")));
}

}  // namespace
}  // namespace quillnest_client::inspector
