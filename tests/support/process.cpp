#include "support/process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include "platform/environment.h"
#include "platform/file.h"
#include "support/wait_until.h"

namespace quillnest_client::test {
namespace {

std::vector<char*> null_terminated(std::vector<std::string>& strings) {
  std::vector<char*> pointers(strings.size() + 1);
  for (std::size_t i = 0; i < strings.size(); ++i) {
    pointers[i] = strings[i].data();
  }
  return pointers;
}

}  // namespace

Process::Process(const Command& command) {
  std::vector<std::string> arguments = command.arguments;
  std::vector<std::string> environment = command.environment;
  environment.push_back("PATH=" + environment_variable("PATH").value_or(""));
  const std::vector<char*> argv = null_terminated(arguments);
  const std::vector<char*> envp = null_terminated(environment);
  const auto output_file = outputs_.write("output", "");
  const auto errors_file = outputs_.write("errors", "");

  pid_ = ::fork();
  if (pid_ < 0) {
    throw std::runtime_error("cannot fork");
  }
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
    ::dup2(::open(output_file.c_str(), O_WRONLY | O_APPEND), STDOUT_FILENO);
    ::dup2(::open(errors_file.c_str(), O_WRONLY | O_APPEND), STDERR_FILENO);
    if (command.prepare) {
      command.prepare();
    }
    ::closefrom(STDERR_FILENO + 1);
    ::execvpe(argv[0], argv.data(), envp.data());
    std::_Exit(127);
  }
}

Process::~Process() {
  if (!status_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string Process::output() const {
  return read_file(outputs_.path() / "output").value();
}

std::string Process::errors() const {
  return read_file(outputs_.path() / "errors").value();
}

void Process::wait_for_output(std::string_view text, std::size_t times) const {
  wait_until(std::string(text), [&] { return count_occurrences(output(), text) >= times; });
}

void Process::wait_for_errors(std::string_view text, std::size_t times) const {
  wait_until(std::string(text), [&] { return count_occurrences(errors(), text) >= times; });
}

std::string Process::wait_for_line(std::string_view beginning) const {
  wait_for_output(beginning);
  std::string rest = output();
  rest.erase(0, rest.find(beginning) + beginning.size());
  return rest.substr(0, rest.find('\n'));
}

int Process::wait() {
  wait_until("the end of a process", [&] {
    if (int status = 0; !status_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    return status_.has_value();
  });
  return *status_;
}

int Process::interrupt() {
  if (!status_) {
    ::kill(pid_, SIGINT);
  }
  return wait();
}

void Process::while_stopped(const std::function<void()>& work) const {
  ::kill(pid_, SIGSTOP);
  ::waitpid(pid_, nullptr, WUNTRACED);
  work();
  ::kill(pid_, SIGCONT);
}

std::size_t Process::open_descriptors() const {
  return std::ranges::distance(
      std::filesystem::directory_iterator(fmt::format("/proc/{}/fd", pid_)));
}

double Process::processor_seconds() const {
  clockid_t clock = 0;
  timespec time{};
  if (::clock_getcpuclockid(pid_, &clock) != 0 || ::clock_gettime(clock, &time) != 0) {
    throw std::runtime_error("cannot read a process's clock");
  }
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

std::size_t Process::memory_kib(std::string_view figure) const {
  const std::string status = read_file(fmt::format("/proc/{}/status", pid_)).value();
  return std::stoul(status.substr(status.find(figure) + figure.size() + 1));
}

void Process::forget_peak_memory() const {
  std::ofstream(fmt::format("/proc/{}/clear_refs", pid_)) << 5;
}

std::string output_of(const Command& command) {
  Process process(command);
  if (const int status = process.wait(); status != 0) {
    throw std::runtime_error(
        fmt::format("{} ended with {}: {}", command.arguments.front(), status, process.errors()));
  }
  return process.output();
}

std::size_t count_occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace quillnest_client::test
