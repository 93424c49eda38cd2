// The editor's block drafting: K reads the draft as a profile and asks the
// structure to weave it in; J reads a draft of block units back into its
// profile. The questions are the editor's own (a typed line on row 24, a
// message on row 25); the computation is the draft library's (draft/blocks.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "draft/draft.h"

namespace volan::editor {

// What the dialogue needs of the editor.
struct BlockQuestions {
  // The numbered list of structures over the draft's place on the screen.
  std::function<void(const std::vector<std::string>& lines)> show;
  // A whole number in range (an even one where `even`); none for Return. A
  // line that is none says why and asks again.
  std::function<std::optional<int>(const std::string& question, int lowest, int highest, bool even)>
      number;
  std::function<bool(const std::string& question)> yes;
};

// The draft to put in the editor's place as one step (none: nothing
// changes), and the line to show either way.
struct BlockResult {
  std::optional<draft::Draft> draft;
  std::string message;
};

// K. `name`: what the title begins with (the draft's title, or its file's name).
BlockResult ask_blocks(const BlockQuestions& q, const draft::Draft& draft, const std::string& name);
// J.
BlockResult profile_back(const draft::Draft& draft);

}  // namespace volan::editor
