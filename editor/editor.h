// The draft editor: the draft on the screen (editor/view.h), changed key by
// key through the editor's model (editor/model.h), saved as WIF, printed, and
// another draft opened or begun. Every program that lets the weaver edit a
// draft (the drawdown program, the blender) calls `edit`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/frontend.h"
#include "draft/draft.h"
#include "editor/files.h"

namespace volan::editor {

struct EditOptions {
  std::string program;                // Source Program of the files saved: "DALWICK"
  std::string file;                   // the name the draft was opened from, as typed; "" none
  std::vector<std::string> warnings;  // what the reader noticed, shown as the editor starts
  // The file is a WIF file: Return at S saves into it. Another program's own
  // file (.dtx, .wpo) is not written over with WIF unless named again.
  bool wif_file = true;
  // The draft is as a file holds it. A draft typed, or a blend just made,
  // is in no file: it counts as not saved until it is, and Q asks first.
  bool saved = true;
  // What the file held when the draft was read from it (open_draft_file's
  // note); where none is given, what it holds as the editor starts.
  std::optional<FileNote> note = std::nullopt;
};

// What the weaver left: the draft as it is when Q ends the editing, the
// file it was last opened from or saved as ("" none), and whether every
// change is saved.
struct Edited {
  draft::Draft draft;
  std::string file;
  bool saved = true;
};

// Edits until the weaver presses Q (after `SAVE CHANGES (Y/N)? ` when there
// are unsaved changes), then returns with the screen cleared, in the
// standard display mode. End of input and Ctrl-C unwind it as from any
// question, saving nothing.
Edited edit(Console& con, draft::Draft draft, const EditOptions& options);

// What a key does in the editor, as the table of keys names it.
enum class Command {
  left,
  right,
  up,
  down,
  next_grid,
  grid_before,
  page_back,
  page_on,
  first,
  last,
  toggle,
  colour,
  colour_number,
  undo,
  redo,
  insert,
  remove,
  mark,
  repeat,
  mirror,
  reverse,
  treadle_as_drawn,
  turn,
  counts,
  liftplan,
  blocks,
  profile,
  view,
  float_limit,
  next_float,
  title,
  save,
  print,
  open,
  new_draft,
  at_loom,
  keys,
  done,
};

// A line of the table of keys: the keys that give the command (a letter is
// its capital and its small letter), as the help screen shows them, and what
// the command does; a line with no names is shown with the one before it
// (the arrows on one line).
struct Binding {
  Command command;
  std::vector<Key> keys;
  const char* names;  // "U"
  const char* does;   // "UNDO"
};
const std::vector<Binding>& key_table();
// The command of a key; none for a key the table lacks.
const Binding* binding_of(const Key& key);

}  // namespace volan::editor
