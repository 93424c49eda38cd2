// Finding the other programs of the suite: each is an executable with its
// upper-case name in one folder, the running program's own.
#pragma once

#include <string>
#include <string_view>

namespace volan {

// A program name is one to eight capital letters; nothing else names a
// program, so a name can never reach outside the suite's own folder.
bool is_program_name(std::string_view name);

class ProgramFolder {
 public:
  explicit ProgramFolder(std::string dir) : dir_(std::move(dir)) {}
  // The folder of the running executable ("" when it cannot be told).
  static ProgramFolder of_this_program();
  // The executable of a program in the folder ("" for no valid name).
  std::string path(std::string_view name) const;
  // A regular file this process may execute.
  bool installed(std::string_view name) const;

 private:
  std::string dir_;  // with its final "/"
};

}  // namespace volan
