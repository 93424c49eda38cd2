// Drafts on their way to the weaver's drafts folder. The console takes the
// file's text; what a draft is belongs to the suite and the programs.
#include "console/console.h"
#include "console/frontend.h"

namespace volan {

void Console::keep_draft(std::string_view program, std::string_view wif_text) {
  std::string error;
  if (!front_.keep_draft(program, wif_text, error)) show_line(error);
}

void Console::cannot_keep_draft(std::string_view reason) {
  if (front_.keeps_drafts()) show_line("CANNOT WRITE A DRAFT: " + std::string(reason));
}

}  // namespace volan
