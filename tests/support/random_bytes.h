#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillnest_client::test {

// The same seed gives the same bytes.
std::string random_bytes(std::size_t count, std::uint64_t seed = 1);

}  // namespace quillnest_client::test
