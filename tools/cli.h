// How the three tools meet their users: CLI11 for the arguments, the exit
// statuses of a Unix program, errors as "TOOL: FILE: what is wrong".
#pragma once

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

namespace volan::tools {

inline constexpr int done = 0;
inline constexpr int bad_input = 1;
inline constexpr int bad_usage = 2;

// Parses the arguments: -1 to go on, otherwise the status to exit with
// (help and version shown: 0; a usage error, said on standard error: 2).
inline int parse(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? done : bad_usage;
  }
  return -1;
}

inline int fail(const std::string& tool, const std::string& file, const std::string& what,
                int status) {
  std::cerr << tool << ": " << file << ": " << what << "\n";
  return status;
}

}  // namespace volan::tools
