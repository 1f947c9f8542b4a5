#pragma once

#include <string_view>

#include <fmt/format.h>

// Standard output and standard error. Any thread may print. A line is written at once and whole,
// with a line feed added; one that cannot be written is dropped.
namespace quillnest_client::console {

// Makes an output that is closed or full harmless. Call it first of all, before any file is opened.
void prepare();

bool output_is_terminal();

void print_line(int descriptor, fmt::string_view format, fmt::format_args args);

// To standard output.
template <typename... Args>
void print(fmt::format_string<Args...> format, Args&&... args) {
  print_line(1, format, fmt::make_format_args(args...));
}

// To standard error.
template <typename... Args>
void error(fmt::format_string<Args...> format, Args&&... args) {
  print_line(2, format, fmt::make_format_args(args...));
}

// The process's last line on standard output. It is dropped if nobody is taking the output, since
// that must not keep the process from ending.
void print_farewell(std::string_view line);

}  // namespace quillnest_client::console
