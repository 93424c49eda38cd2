#include "suite/suite.h"

#include <string>

#include "os/capitals.h"

namespace volan::suite {

namespace {

using os::reason;
using os::upper;

std::string image_refusal(const ImageProblem& p) {
  switch (p.kind) {
    case ImageProblem::save_unnamed:
      return "PLEASE GIVE THE FILE A NAME";
    case ImageProblem::save_outside_memory:
      return "ONLY THE COLOUR TEXT MEMORY CAN BE SAVED";
    case ImageProblem::cannot_save:
      return "CANNOT SAVE " + p.file + ": " + reason(p.error);
    case ImageProblem::save_read_only:
      return "CANNOT SAVE " + p.file + ": THE FILE IS READ-ONLY";
    case ImageProblem::save_not_regular:
      return "CANNOT SAVE " + p.file + ": NOT A REGULAR FILE";
    case ImageProblem::load_unnamed:
      return "PLEASE TYPE THE NAME OF A SAVED DESIGN";
    case ImageProblem::cannot_open:
      return "CANNOT OPEN " + p.file + ": " + reason(p.error);
    case ImageProblem::not_an_image:
      return p.file + " IS NOT A SAVED DESIGN";
    case ImageProblem::cannot_read:
      return "CANNOT READ " + p.file + ": " + reason(p.error);
    case ImageProblem::too_large:
      return p.file + " IS TOO LARGE FOR THE SCREEN MEMORY";
    case ImageProblem::cut_short:
      return p.file + " IS INCOMPLETE (THE FILE IS CUT SHORT)";
    case ImageProblem::load_outside_memory:
      return "A DESIGN CAN ONLY BE LOADED INTO THE COLOUR TEXT MEMORY";
  }
  return {};
}

std::string file_refusal(const FileProblem& p) {
  switch (p.kind) {
    case FileProblem::unnamed:
      return "PLEASE TYPE A FILE NAME";
    case FileProblem::bad_name:
      return "A FILE NAME CANNOT HOLD CHARACTER 0";
    case FileProblem::cannot_open:
      return "CANNOT OPEN " + p.file + ": " + reason(p.error);
    case FileProblem::not_regular:
      return "CANNOT OPEN " + p.file + ": NOT A REGULAR FILE";
    case FileProblem::too_large:
      return p.file + " IS TOO LARGE (MORE THAN " + std::to_string(p.limit) + " BYTES)";
    case FileProblem::cannot_read:
      return "CANNOT READ " + p.file + ": " + reason(p.error);
    case FileProblem::cannot_save:
      return "CANNOT SAVE " + p.file + ": " + reason(p.error);
    case FileProblem::save_read_only:
      return "CANNOT SAVE " + p.file + ": THE FILE IS READ-ONLY";
    case FileProblem::save_not_regular:
      return "CANNOT SAVE " + p.file + ": NOT A REGULAR FILE";
  }
  return {};
}

}  // namespace

const ConsolePolicy& console_policy() {
  static const ConsolePolicy policy{
      menu_program,
      [](std::string_view program) {
        return upper("THE PROGRAM " + std::string(program) +
                     " IS NOT INSTALLED. PRESS RETURN FOR THE MENU");
      },
      image_refusal,
      file_refusal,
  };
  return policy;
}

}  // namespace volan::suite
