#include "main/key_file.h"

#include <string_view>
#include <system_error>
#include <vector>

#include "formats/text.h"
#include "platform/addresses.h"
#include "platform/environment.h"
#include "platform/file.h"

namespace quillnest_client {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view KEY_FILE_NAME = "quillnest.key";

std::vector<fs::path> key_file_candidates() {
  std::vector<fs::path> candidates;
  if (const auto directory = executable_directory()) {
    candidates.push_back(*directory / KEY_FILE_NAME);
  }
  if (const auto home = home_directory()) {
    candidates.push_back(*home / KEY_FILE_NAME);
    candidates.push_back(*home / ".quillnest" / KEY_FILE_NAME);
  }
  return candidates;
}

}  // namespace

Result<fs::path> locate_key_file() {
  std::vector<std::string> searched;
  for (const fs::path& candidate : key_file_candidates()) {
    if (std::error_code error; fs::exists(candidate, error)) {
      return candidate;
    }
    searched.push_back("  " + decode_lossy(candidate.native()));
  }
  return fail("Файл {} не найден\n\nИскали в:\n{}\n\nЕщё нет токена? Получите бесплатно на {}",
              KEY_FILE_NAME, fmt::join(searched, "\n"), SIGNUP_URL);
}

Result<std::string> read_token() {
  const auto path = locate_key_file();
  if (!path) {
    return fail(path.error());
  }
  const auto content = read_file(*path);
  if (!content || !is_valid_utf8(*content)) {
    return fail("Не удалось прочитать файл ключа");
  }
  return std::string(trim(*content));
}

}  // namespace quillnest_client
