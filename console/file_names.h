// A typed name is code page 437, as every typed character is; the file
// system's names are UTF-8, so "café" is the name a file manager shows.
// Messages keep the name as typed.
#pragma once

#include <string>

#include "console/screen/cp437.h"

namespace volan {

inline std::string file_system_name(const std::string& typed) { return cp437_text_utf8(typed); }

}  // namespace volan
