// What the tools' tests share: the temporary folder, the real executables run
// through the shell, and text as lines.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/testing/temp_folder.h"

namespace volan::tools::testing {

using test_support::read_file;
using test_support::write_file;

// The folder the suite's executables are built in.
inline std::string bin(const std::string& name) {
  const char* dir = std::getenv("VOLAN_BIN");
  return std::string(dir && *dir ? dir : "bin") + "/" + name;
}

struct Shell {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error, where asked for
};

// Runs a command line with sh, standard output captured.
inline Shell shell(const std::string& command) {
  Shell r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

inline bool have(const std::string& program) {
  return shell("command -v " + program + " >/dev/null 2>&1").status == 0;
}

// The lines of a text, split at '\n', trailing blanks dropped.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The shared temporary folder, with its files listed by name.
class ScratchFolder : public test_support::InTempFolder {
 protected:
  // Runs one of the tools in the folder, standard error kept.
  Shell tool(const std::string& name, const std::string& arguments) {
    Shell r = shell(bin(name) + " " + arguments + " 2>" + path(".stderr"));
    r.err = read_file(path(".stderr"));
    std::filesystem::remove(path(".stderr"));
    return r;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace volan::tools::testing
