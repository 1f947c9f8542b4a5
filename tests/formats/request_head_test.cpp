#include "formats/request_head.h"

#include <string>

#include <gtest/gtest.h>

namespace quillnest_client {
namespace {

using Status = RequestHead::Status;

TEST(RequestHead, AHeadIsIncompleteUntilItsLastByte) {
  const std::string_view head = "\r\n\nM-SEARCH /\xFF?a HTTP/1.0\nA:\t b\t\xFF \r\nEmpty:\n\r\n";
  for (std::size_t size = 0; size < head.size(); ++size) {
    EXPECT_EQ(parse_request_head(head.substr(0, size), 2).status, Status::Incomplete) << size;
  }
  const std::string request = std::string(head) + "\x01 body";
  const RequestHead parsed = parse_request_head(request, 2);
  EXPECT_EQ(parsed.status, Status::Complete);
  EXPECT_EQ(parsed.length, head.size());
  EXPECT_EQ(parsed.method, "M-SEARCH");
  EXPECT_EQ(parsed.target, "/\xFF?a");
  ASSERT_EQ(parsed.headers.size(), 2);
  EXPECT_EQ(parsed.headers[0].name, "A");
  EXPECT_EQ(parsed.headers[0].value, "b\t\xFF");
  EXPECT_EQ(parsed.headers[1].value, "");
}

TEST(RequestHead, WhatBreaksTheGrammarIsMalformed) {
  for (const std::string start : {
           "G(T / HTTP/1.1",
           " / HTTP/1.1",
           "GET  HTTP/1.1",
           "GET /\x1b HTTP/1.1",
           "GET /\x7F HTTP/1.1",
           "GET / HTTP/1.2",
           "GET / HTTP/1.1 ",
           "GET /",
           "\rGET / HTTP/1.1",
           "GET / HTTP/1.1\r\nA : b",
           "GET / HTTP/1.1\r\n: b",
           "GET / HTTP/1.1\r\nA: b\r\n folded",
           "GET / HTTP/1.1\r\nA: b\rB: c",
           "GET / HTTP/1.1\r\nA: \x01",
           "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3",
       }) {
    EXPECT_EQ(parse_request_head(start + "\r\n\r\n", 2).status, Status::Malformed) << start;
  }
}

}  // namespace
}  // namespace quillnest_client
