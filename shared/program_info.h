#pragma once
// The answers every program gives to --help and --version, before it opens a window or a port.

#include <optional>
#include <string>
#include <vector>

namespace quillet {

// "NAME VERSION", the line --version prints.
[[nodiscard]] std::string VersionLine(const std::string& program);

// When arguments is exactly --version, or exactly --help / -h, prints the version line or usage
// to standard output and returns the exit status 0; otherwise nullopt and nothing is printed.
[[nodiscard]] std::optional<int> AnswerInfoOption(const std::vector<std::string>& arguments,
                                                  const std::string& program, const std::string& usage);

}  // namespace quillet
