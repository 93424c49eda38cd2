// A typed name is code page 437, as every typed character is; the file
// system's names are UTF-8, so "café" is the name a file manager shows.
// Messages keep the name as typed.
#pragma once

#include <string>

#include "console/screen/cp437.h"

namespace volan {

inline std::string file_system_name(const std::string& typed) { return cp437_text_utf8(typed); }

// Under the web server typed names reach only the working folder (the
// session's): the front end switches this on for the whole program.
void confine_names_to_working_folder(bool on);
// With names confined: whether a file system name leads out of the working
// folder (an absolute name, a ".." part, a link that leads out or nowhere).
// Always false otherwise.
bool leads_out_of_folder(const std::string& name);

}  // namespace volan
