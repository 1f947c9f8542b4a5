#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A recorded body can be of any size, so it is taken chunk by chunk and never held whole.
namespace quillnest_client::inspector {

inline constexpr std::size_t KEPT_BODY_BYTES = 8 * 1024 * 1024;

struct RecordedBody {
  std::string start;  // at most KEPT_BODY_BYTES
  std::uint64_t length = 0;

  void append(std::string_view chunk);

  bool operator==(const RecordedBody&) const = default;
};

// Compares a request's body before and after the rules, holding only the bytes by which one side is
// ahead. The recorder writes the sides in turn, so that is about one line's worth.
class BodyComparison {
 public:
  enum class Side { Pre, Post };

  void append(Side side, std::string_view chunk);

  // In what has been appended so far.
  bool sides_differ() const { return mismatch_ || matched_ < lead_.size(); }

 private:
  Side ahead_ = Side::Pre;
  std::string lead_;
  std::size_t matched_ = 0;  // bytes of `lead_` with which the other side has caught up
  bool mismatch_ = false;
};

}  // namespace quillnest_client::inspector
