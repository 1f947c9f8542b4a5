#pragma once

#include <filesystem>
#include <string_view>

namespace quillnest_client::test {

// A new directory that goes, with all it holds, when this object does.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }

  // Creates or replaces a file, with its parent directories, and gives its full path.
  std::filesystem::path write(const std::filesystem::path& name, std::string_view content) const;

 private:
  std::filesystem::path path_;
};

}  // namespace quillnest_client::test
