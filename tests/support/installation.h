#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace quillnest_client::test {

// A home directory with a key file, and a copy of the built client in a folder of its own, so that
// nobody's real key or recordings are in reach.
class Installation {
 public:
  static constexpr std::string_view TOKEN = "secret-token";

  Installation();

  const TempDir& root() const { return root_; }
  std::filesystem::path executable() const { return root_.path() / "bin/quillnest-client"; }
  std::filesystem::path home() const { return root_.path() / "home"; }
  std::filesystem::path sessions_dir() const { return home() / ".quillnest/sessions"; }

  // In the order of their names.
  std::vector<std::filesystem::path> session_files() const;

  // Puts the executable before the arguments and sets HOME. Unless the command says otherwise, the
  // web UI gets a free port.
  Command command(Command given) const;

 private:
  TempDir root_;
};

// The port in the client's line about its web UI, once it has printed one.
std::uint16_t inspector_port(const Process& client);

// The port at the end of an address.
std::uint16_t port_of(std::string_view address);

}  // namespace quillnest_client::test
