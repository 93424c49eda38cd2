#include "blender/blender.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "blender/ask.h"
#include "console/screen/cp437.h"
#include "draft/analyse.h"
#include "draft/blend.h"
#include "editor/editor.h"
#include "editor/files.h"
#include "suite/closing.h"
#include "suite/drafts.h"
#include "suite/suite.h"

namespace volan::blender {

namespace {

struct Named {
  draft::Draft draft;
  std::string name;  // the file as typed
};

Named ask_draft(Console& con, const std::string& question) {
  for (;;) {
    std::string name;
    con.input_values(question, true, {&name});
    if (name.empty()) {
      con.print_items({"PLEASE TYPE THE NAME OF A DRAFT FILE"});
      continue;
    }
    editor::OpenedFile read = editor::open_draft_file(con, name);
    if (!read.draft) {
      con.print_items({read.refusal});
      continue;
    }
    // Every pick of the blend weaves threads of both drafts, so a draft
    // with nothing to weave is refused here, where another can be named.
    if (read.draft->threads() == 0) {
      con.print_items({name + " HAS NO THREADS TO BLEND"});
    } else if (read.draft->pick_count() == 0) {
      con.print_items({name + " HAS NO PICKS TO BLEND"});
    } else {
      return {std::move(*read.draft), name};
    }
  }
}

draft::BlendDirection ask_direction(Console& con) {
  for (;;) {
    float choice = 0;
    con.input_values("BLEND ACROSS THE WARP (1) OR DOWN THE WEFT (2)", true, {&choice});
    if (choice == 1) return draft::BlendDirection::across_warp;
    if (choice == 2) return draft::BlendDirection::down_weft;
    con.print_items({"PLEASE TYPE 1 OR 2"});
  }
}

int ask_steps(Console& con) {
  for (;;) {
    float steps = 0;
    con.input_values("NUMBER OF STEPS (1 TO 20)", true, {&steps});
    if (int n = whole_from_1(steps, draft::max_blend_steps)) return n;
    con.print_items({"PLEASE TYPE A WHOLE NUMBER FROM 1 TO 20"});
  }
}

int ask_width(Console& con, bool across, int larger_repeat) {
  std::string what = across ? "THREADS" : "PICKS";
  con.print_items({"RETURN TAKES " + std::to_string(larger_repeat) + " " + what +
                   ", THE LARGER REPEAT OF THE TWO DRAFTS."});
  for (;;) {
    std::string typed;
    con.input_values(what + " IN EACH STEP", true, {&typed});
    if (typed.find_first_not_of(' ') == std::string::npos) return larger_repeat;
    if (int n = whole_typed(typed, draft::max_threads)) return n;
    con.print_items({"PLEASE TYPE A WHOLE NUMBER OF " + what + " FROM 1 TO 10000"});
  }
}

std::string counted(int n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The blend's title: the two drafts' titles, or their file names.
std::string blend_title(const Named& a, const Named& b) {
  auto title = [](const Named& n) {
    return n.draft.title.empty() ? cp437_text_utf8(n.name) : n.draft.title;
  };
  return "BLEND OF " + title(a) + " AND " + title(b);
}

// The step questions until the blend is one a loom can weave.
draft::Draft blend_drafts(Console& con, const Named& a, const Named& b,
                          draft::BlendDirection direction) {
  bool across = direction == draft::BlendDirection::across_warp;
  int larger = across ? std::max(a.draft.threads(), b.draft.threads())
                      : std::max(a.draft.pick_count(), b.draft.pick_count());
  for (;;) {
    int steps = ask_steps(con);
    int width = ask_width(con, across, std::max(larger, 1));
    draft::BlendResult blended = draft::blend(a.draft, b.draft, direction, steps, width);
    if (!blended.cloth) {
      con.print_items({blended.refusal});
      continue;
    }
    draft::Analysis analysis = draft::analyse_cloth(*blended.cloth);
    con.print_items({"THE BLEND NEEDS " + counted(analysis.harnesses, "HARNESS", "HARNESSES") +
                     " AND " + counted(analysis.treadles, "TREADLE", "TREADLES")});
    if (!analysis.draft) {
      con.print_items({"A LOOM OF AT MOST 64 HARNESSES AND 64 TREADLES CANNOT WEAVE THIS BLEND"});
      continue;
    }
    draft::Draft d = std::move(*analysis.draft);
    d.title = blend_title(a, b);
    d.program = "BLENDER";
    return d;
  }
}

}  // namespace

// File names are typed as the file system has them, in small letters too:
// Caps Lock, which the two-shuttle designer leaves on for the programs after
// it, is off while the blender asks its questions, and as it was again for
// the closing choice.
void run_blender(Console& con) {
  for (;;) {
    std::uint8_t status = con.peek_byte(keyboard_status_segment, keyboard_status_offset);
    con.poke_byte(keyboard_status_segment, keyboard_status_offset, status & ~caps_lock_bit);
    con.port_write(mode_control_port, suite::standard_display_mode);
    con.set_color(7, 0);
    con.clear_screen();
    con.print_items({"A DRAFT-BLENDER"});
    con.print_items({""});
    con.print_items({"TWO DRAFTS BLENDED INTO ONE CLOTH THAT PASSES FROM THE FIRST INTO THE"});
    con.print_items({"SECOND IN STEPS, ACROSS THE WARP OR DOWN THE WEFT, AND THE DRAFT THAT"});
    con.print_items({"WEAVES IT. A DRAFT IS A WIF, FIBERWORKS (.DTX) OR WEAVEPOINT (.WPO) FILE."});
    con.print_items({""});
    Named first = ask_draft(con, "FIRST DRAFT (FILE)");
    Named second = ask_draft(con, "SECOND DRAFT (FILE)");
    draft::BlendDirection direction = ask_direction(con);
    draft::Draft blend = blend_drafts(con, first, second, direction);
    suite::keep_draft(con, blend);
    std::string enter;
    con.input_values("PRESS RETURN TO OPEN THE BLEND IN THE DRAFT EDITOR", false, {&enter});
    // The same editor the drawdown program opens its drafts in.
    // A blend just made is in no file yet: Q asks before it is lost.
    editor::edit(con, std::move(blend), editor::EditOptions{"BLENDER", "", {}, true, false});
    con.poke_byte(keyboard_status_segment, keyboard_status_offset, status);
    con.set_color(7, 0);
    con.clear_screen();
    suite::closing_choice(con, suite::ClosingVariant{});
  }
}

}  // namespace volan::blender
