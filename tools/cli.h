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

// Whether a file name ends in `ending` (".png"), in small letters or
// capitals, with a name before it.
inline bool has_ending(const std::string& name, const std::string& ending) {
  auto ends = [&](const std::string& e) {
    return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
  };
  std::string capitals;
  for (char c : ending) capitals += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return ends(ending) || ends(capitals);
}

inline int fail(const std::string& tool, const std::string& file, const std::string& what,
                int status) {
  std::cerr << tool << ": " << file << ": " << what << "\n";
  return status;
}

}  // namespace volan::tools
