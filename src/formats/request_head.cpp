#include "formats/request_head.h"

#include <algorithm>

#include "formats/text.h"

namespace quillnest_client {
namespace {

bool is_control(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

bool is_token_byte(char c) {
  constexpr std::string_view PUNCTUATION = "-!#$%&'*+.^_`|~";
  return is_ascii_letter(c) || is_ascii_digit(c) || PUNCTUATION.find(c) != std::string_view::npos;
}

bool is_target_byte(char c) {
  return c != ' ' && !is_control(c);
}

bool is_value_byte(char c) {
  return c == '\t' || !is_control(c);
}

// Each step takes what matches and stops at the first byte that does not. So after a failed step,
// the head is incomplete if no byte is left, and malformed otherwise.
class Scanner {
 public:
  explicit Scanner(std::string_view bytes) : rest_(bytes) {}

  std::size_t bytes_left() const { return rest_.size(); }

  bool take(std::string_view expected) {
    const auto matched = std::ranges::mismatch(expected, rest_).in1 - expected.begin();
    rest_.remove_prefix(matched);
    return matched == std::ssize(expected);
  }

  template <typename Predicate>
  std::string_view take_while(Predicate belongs) {
    const std::string_view run(rest_.begin(), std::ranges::find_if_not(rest_, belongs));
    rest_.remove_prefix(run.size());
    return run;
  }

  // One or more bytes that belong, then the delimiter.
  template <typename Predicate>
  bool take_field(std::string_view& field, Predicate belongs, std::string_view delimiter) {
    const std::string_view run = take_while(belongs);
    if (run.empty() || !take(delimiter)) {
      return false;
    }
    field = run;
    return true;
  }

  bool at_line_end() const { return rest_.starts_with('\r') || rest_.starts_with('\n'); }

  bool take_line_end() { return take(rest_.starts_with('\r') ? "\r\n" : "\n"); }

 private:
  std::string_view rest_;
};

bool scan_request_line(Scanner& scanner, RequestHead& head) {
  while (scanner.at_line_end()) {
    if (!scanner.take_line_end()) {
      return false;
    }
  }
  return scanner.take_field(head.method, is_token_byte, " ") &&
         scanner.take_field(head.target, is_target_byte, " ") && scanner.take("HTTP/1.") &&
         (scanner.take("1") || scanner.take("0")) && scanner.take_line_end();
}

bool scan_header(Scanner& scanner, Header& header) {
  if (!scanner.take_field(header.name, is_token_byte, ":")) {
    return false;
  }
  scanner.take_while(is_blank);
  header.value = scanner.take_while(is_value_byte);
  while (!header.value.empty() && is_blank(header.value.back())) {
    header.value.remove_suffix(1);
  }
  return scanner.take_line_end();
}

bool scan_headers(Scanner& scanner, RequestHead& head, std::size_t header_slots) {
  while (!scanner.at_line_end()) {
    if (head.headers.size() == header_slots || !scan_header(scanner, head.headers.emplace_back())) {
      return false;
    }
  }
  return scanner.take_line_end();
}

}  // namespace

RequestHead parse_request_head(std::string_view bytes, std::size_t header_slots) {
  RequestHead head;
  Scanner scanner(bytes);
  if (scan_request_line(scanner, head) && scan_headers(scanner, head, header_slots)) {
    head.status = RequestHead::Status::Complete;
    head.length = bytes.size() - scanner.bytes_left();
  } else if (scanner.bytes_left() > 0) {
    head.status = RequestHead::Status::Malformed;
  }
  return head;
}

}  // namespace quillnest_client
