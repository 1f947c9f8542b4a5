#include "support/installation.h"

#include <algorithm>
#include <system_error>

#include "formats/text.h"

namespace quillnest_client::test {

namespace fs = std::filesystem;

Installation::Installation() {
  root_.write("home/quillnest.key", TOKEN);
  fs::create_directory(executable().parent_path());
  std::error_code on_another_disk;
  fs::create_hard_link(CLIENT_EXECUTABLE, executable(), on_another_disk);
  if (on_another_disk) {
    fs::copy_file(CLIENT_EXECUTABLE, executable());
  }
}

std::vector<fs::path> Installation::session_files() const {
  std::error_code none_yet;
  std::vector<fs::path> files(fs::directory_iterator(sessions_dir(), none_yet), {});
  std::ranges::sort(files);
  return files;
}

Command Installation::command(Command given) const {
  given.arguments.insert(given.arguments.begin(), executable());
  // Of two variables with one name the first counts. A sanitizer's finding must not pass for the
  // client's own exit status 1.
  given.environment.insert(
      given.environment.end(),
      {"HOME=" + home().string(), "QUILLNEST_INSPECTOR_PORT=0",
       "ASAN_OPTIONS=exitcode=99:verify_asan_link_order=0", "UBSAN_OPTIONS=exitcode=99",
       "TSAN_OPTIONS=exitcode=99:halt_on_error=1"});
  return given;
}

std::uint16_t inspector_port(const Process& client) {
  return port_of(client.wait_for_line("Веб-инспектор: "));
}

std::uint16_t port_of(std::string_view address) {
  return parse_decimal<std::uint16_t>(address.substr(address.rfind(':') + 1)).value();
}

}  // namespace quillnest_client::test
