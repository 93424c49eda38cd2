// Finding the other programs of the suite: each is an executable with its
// upper-case name in one folder, the running program's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace volan {

// A program name is one to eight capital letters; nothing else names a
// program, so a name can never reach outside the suite's own folder.
bool is_program_name(std::string_view name);

// The folder of the running executable, with its final "/", or "" when
// nothing tells it: where the link `self_link` leads (/proc/self/exe, absent
// where /proc is not mounted); else the path the program was started by,
// `argv0`, with every link resolved (with a "/", a path, absolute or from the
// working directory; without, a name looked up in `path`, PATH's value);
// else `installed`, the folder the build installs the programs in, if it is
// there.
std::string find_program_folder(const std::string& self_link, const char* argv0, const char* path,
                                const std::string& installed);

class ProgramFolder {
 public:
  explicit ProgramFolder(std::string dir) : dir_(std::move(dir)) {}
  // The folder of the running executable, `argv0` the path it was started
  // by. Looked for only when first needed (find_now): not at start-up,
  // which would hold up the first screen, but while the program first waits
  // for the weaver, so that a switch does not look for it either.
  static ProgramFolder of_this_program(const char* argv0);
  // Looks for the folder now, if it has not been found yet.
  void find_now() const { dir(); }
  // The executable of a program in the folder ("" for no valid name).
  std::string path(std::string_view name) const;
  // A regular file this process may execute.
  bool installed(std::string_view name) const;

 private:
  ProgramFolder() = default;
  const std::string& dir() const;

  mutable std::optional<std::string> dir_;  // with its final "/"; until found, none
  std::string argv0_;
};

}  // namespace volan
