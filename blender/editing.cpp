#include "blender/ask.h"

namespace volan::blender {

void open_in_editor(Console& con, draft::Draft blend) {
  (void)blend;
  std::string enter;
  con.input_values("", false, {&enter});
}

}  // namespace volan::blender
