// Draft files as the programs that edit drafts open them: named as typed,
// read through the console, any format the draft library reads.
#pragma once

#include <cstddef>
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

// What a file held when the editor read or wrote it. A save into the same
// file that finds it holding anything else (another editor's save of the
// same draft, in another window or page) asks before it replaces that.
// Its bytes are what is noted: a file written again with the same bytes, or
// touched, has lost nothing.
struct FileNote {
  enum Kind { absent, unreadable, held } kind = absent;
  std::size_t size = 0;
  std::size_t hash = 0;
  bool operator==(const FileNote&) const = default;
};
// The note of a file holding `bytes`.
FileNote note_of(std::string_view bytes);
// What the file of that name holds now, read as a draft file is.
FileNote note_file(Console& con, const std::string& name);

struct OpenedFile {
  std::optional<draft::Draft> draft;  // set when read
  std::vector<std::string> warnings;  // what the reader noticed
  std::string refusal;                // one line for the screen, when not read
  // Whether the file is a WIF file, which a save may go back into; a
  // Fiberworks or WeavePoint file is never written over with WIF.
  bool wif = true;
  FileNote note = {};  // what the file held as it was read
};

// The draft in the file of that name (WIF, Fiberworks or WeavePoint), or the
// one line that says why not.
OpenedFile open_draft_file(Console& con, const std::string& name);

}  // namespace volan::editor
