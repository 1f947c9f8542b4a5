#include "data_phase/id_lease.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_task.h"

namespace quillnest_client::data_phase {
namespace {

Task<> speak(IdLease lease, std::string frame) {
  co_await lease.send(std::move(frame));
}

Task<> reopen_while_the_queue_is_full(std::vector<std::string>& written) {
  OutboundQueue queue = Channel<std::string>::make(1);
  IdLeases leases;
  co_await queue.sender.send("filler");
  spawn(speak(leases.grant("1", queue.sender), "older"));
  co_await test::let_others_run();

  leases.revoke("1");
  spawn(speak(leases.grant("1", std::move(queue.sender)), "newer"));
  while (true) {
    const auto frames = co_await queue.receiver.receive_batch(100);
    if (frames.empty()) {
      break;
    }
    written.insert(written.end(), frames.begin(), frames.end());
  }
  EXPECT_FALSE(leases.is_held("1"));
}

TEST(IdLease, AFrameThatWaitsForRoomIsWithdrawnWhenItsIdIsOpenedAgain) {
  std::vector<std::string> written;
  test::run_task(reopen_while_the_queue_is_full(written));
  EXPECT_EQ(written, (std::vector<std::string>{"filler", "newer"}));
}

}  // namespace
}  // namespace quillnest_client::data_phase
