// Finding the other programs of the suite: each is an executable with its
// upper-case name beside the running one.
#pragma once

#include <string>
#include <string_view>

namespace volan {

// A program name is one to eight capital letters; nothing else names a
// program, so a name can never reach outside the suite's own folder.
bool is_program_name(std::string_view name);
// The executable of a program beside this one ("" for no valid name).
std::string program_path(std::string_view name);
bool program_installed(std::string_view name);

}  // namespace volan
