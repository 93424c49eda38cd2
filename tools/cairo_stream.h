// What the tools' cairo surfaces share: their bytes written into a
// std::ostream, and a failure put in words.
#pragma once

#include <cairo.h>

#include <ostream>
#include <string>

namespace volan::tools {

// A cairo write function; `closure` is the std::ostream. A stream that
// fails is cairo's write error.
inline cairo_status_t write_to_stream(void* closure, const unsigned char* data,
                                      unsigned int length) {
  auto* out = static_cast<std::ostream*>(closure);
  out->write(reinterpret_cast<const char*>(data), length);
  return *out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// A failed status: "`what` cannot be written" for a write error, else cairo's words.
inline std::string cairo_failure(cairo_status_t status, const std::string& what) {
  return status == CAIRO_STATUS_WRITE_ERROR ? what + " cannot be written"
                                            : cairo_status_to_string(status);
}

}  // namespace volan::tools
