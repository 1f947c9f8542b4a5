#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "main/connect_proto.h"

namespace quillnest_client {

using connect_proto::ConnectProto;

// What start-up has decided, fixed for the life of the process.
struct Settings {
  ConnectProto mode;
  std::uint16_t local_port = 0;
  std::string hostname;           // HTTP mode; empty when not given
  std::uint16_t remote_port = 0;  // TCP and UDP mode; 0 when not given

  std::optional<std::filesystem::path> sessions_dir;  // present when sessions are recorded
  std::optional<std::string> inspector_url;           // the line to print, when the web UI is up
};

}  // namespace quillnest_client
