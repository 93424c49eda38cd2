// Draft files as the programs that edit drafts open them: named as typed,
// read through the console, any format the draft library reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "draft/draft.h"

namespace volan::editor {

// Text from outside (a file's name, a reason) as the screen may show it:
// control characters become "?".
std::string printable(std::string_view text);

struct OpenedFile {
  std::optional<draft::Draft> draft;  // set when read
  std::vector<std::string> warnings;  // what the reader noticed
  std::string refusal;                // one line for the screen, when not read
  // Whether the file is a WIF file, which a save may go back into; a
  // Fiberworks or WeavePoint file is never written over with WIF.
  bool wif = true;
};

// The draft in the file of that name (WIF, Fiberworks or WeavePoint), or the
// one line that says why not.
OpenedFile open_draft_file(Console& con, const std::string& name);

}  // namespace volan::editor
