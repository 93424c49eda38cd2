// The fonts the tools draw with, found where Debian's font packages put them.
#pragma once

#include <cairo.h>

#include <string>

namespace volan::tools {

// DejaVu Sans Mono (fonts-dejavu-core) through fontconfig, book or bold;
// null with `error` set when it is not installed. The caller destroys it.
cairo_font_face_t* monospace_face(bool bold, std::string& error);

// Lets go of what cairo and fontconfig keep for the life of the process, so
// a leak checker sees only real leaks. Nothing may draw text after it.
void release_fonts();

}  // namespace volan::tools
