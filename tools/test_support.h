// What the tools' tests share: the temporary folder, the real executables run
// through the shell, text as lines, and PNG pictures read back.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/testing/shell_quoted.h"
#include "console/testing/temp_folder.h"

namespace volan::tools::testing {

using test_support::read_file;
using test_support::shell_quoted;
using test_support::write_file;

// One of the suite's executables, in the folder they are built in, as a word
// of a shell command line (the folder's path may hold blanks).
inline std::string bin(const std::string& name) {
  const char* dir = std::getenv("VOLAN_BIN");
  return shell_quoted(std::string(dir && *dir ? dir : "bin") + "/" + name);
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

// A PNG read back: the colour of one pixel as 0xRRGGBB.
class Png {
 public:
  explicit Png(const std::string& bytes) : bytes_(bytes) {
    surface_ = cairo_image_surface_create_from_png_stream(read, this);
  }
  ~Png() { cairo_surface_destroy(surface_); }
  bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }
  std::uint32_t at(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
  }

 private:
  static cairo_status_t read(void* closure, unsigned char* data, unsigned int length) {
    auto* png = static_cast<Png*>(closure);
    if (png->at_ + length > png->bytes_.size()) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(png->bytes_.data() + png->at_, length, data);
    png->at_ += length;
    return CAIRO_STATUS_SUCCESS;
  }
  std::string bytes_;
  std::size_t at_ = 0;
  cairo_surface_t* surface_;
};

}  // namespace volan::tools::testing
