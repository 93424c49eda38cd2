#include "editor/printout.h"

namespace volan::editor {

std::string draft_printout(const draft::Draft&) { return {}; }

}  // namespace volan::editor
