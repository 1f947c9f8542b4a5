#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace quillnest_client::test {

struct Command {
  std::vector<std::string> arguments;    // the program first; a bare name is looked for on PATH
  std::vector<std::string> environment;  // "NAME=value"; only PATH is inherited
  std::function<void()> prepare;         // runs in the child, just before the program
};

// A running program whose two outputs go to files. It is killed on release. Whatever waits throws
// when it has waited in vain.
class Process {
 public:
  explicit Process(const Command& command);
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  pid_t pid() const { return pid_; }

  // All that it has written so far.
  std::string output() const;
  std::string errors() const;

  void wait_for_output(std::string_view text, std::size_t times = 1) const;
  void wait_for_errors(std::string_view text, std::size_t times = 1) const;

  // The rest of the line, once a line with this beginning has been written to standard output.
  std::string wait_for_line(std::string_view beginning) const;

  // The exit status, or the negated number of the signal that ended it.
  int wait();
  bool was_waited_for() const { return status_.has_value(); }

  // Ctrl+C, then `wait`.
  int interrupt();

  // Freezes the process for the length of `work`, so that it finds all of it done at once.
  void while_stopped(const std::function<void()>& work) const;

  std::size_t open_descriptors() const;

  // Of all its threads so far.
  double processor_seconds() const;

  // A figure from /proc/<pid>/status in KiB: "VmRSS" is the resident memory, "VmHWM" its peak.
  std::size_t memory_kib(std::string_view figure) const;

  // Makes "VmHWM" start over from the resident memory.
  void forget_peak_memory() const;

 private:
  TempDir outputs_;
  pid_t pid_;
  std::optional<int> status_;
};

// The output of a program that must succeed.
std::string output_of(const Command& command);

std::size_t count_occurrences(std::string_view text, std::string_view part);

}  // namespace quillnest_client::test
