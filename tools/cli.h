// How the three tools meet their users: CLI11 for the arguments, the exit
// statuses of a Unix program, errors as "TOOL: FILE: what is wrong".
#pragma once

#include <CLI/CLI.hpp>
#include <iostream>
#include <new>
#include <string>

#include "os/capitals.h"
#include "tools/files.h"

namespace volan::tools {

inline constexpr int done = 0;
inline constexpr int bad_input = 1;
inline constexpr int bad_usage = 2;

// Parses the arguments: -1 to go on, otherwise the status to exit with
// (help and version shown: 0, or 1 when standard output cannot take them;
// a usage error, said on standard error: 2).
inline int parse(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (app.exit(e) != 0) return bad_usage;
    if (std::cout.flush()) return done;
    std::cerr << app.get_name() << ": standard output: cannot be written\n";
    return bad_input;
  }
  return -1;
}

// Whether a file name ends in `ending` (".png"), in small letters or
// capitals, with a name before it.
inline bool has_ending(const std::string& name, const std::string& ending) {
  auto ends = [&](const std::string& e) {
    return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
  };
  return ends(ending) || ends(os::upper(ending));
}

inline int fail(const std::string& tool, const std::string& file, const std::string& what,
                int status) {
  std::cerr << tool << ": " << file << ": " << what << "\n";
  return status;
}

// Writes the file `output` through `write`, which returns a result with
// `ok`, `error` and `bad_input` (the fault is the input's, not the
// output's), and saves it whole: the status to exit with, a failure said
// with the file it concerns. A picture too large for the memory is such a
// failure of the output, as cairo reports its own.
template <typename Write>
int write_output(const std::string& tool, const std::string& input, const std::string& output,
                 Write write) {
  std::string error;
  OutputFile out;
  if (!out.open(output, error)) return fail(tool, output, error, bad_input);
  try {
    auto result = write(out.stream());
    if (!result.ok) return fail(tool, result.bad_input ? input : output, result.error, bad_input);
  } catch (const std::bad_alloc&) {
    return fail(tool, output, "out of memory", bad_input);
  }
  if (!out.commit(error)) return fail(tool, output, error, bad_input);
  return done;
}

}  // namespace volan::tools
