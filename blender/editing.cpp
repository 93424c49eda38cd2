#include "blender/ask.h"
#include "editor/editor.h"

namespace volan::blender {

// The same editor the drawdown program opens its drafts in.
void open_in_editor(Console& con, draft::Draft blend) {
  editor::edit(con, std::move(blend), editor::EditOptions{"BLENDER", "", {}});
}

}  // namespace volan::blender
