#include "blender/blender.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "blender/ask.h"
#include "console/screen/cp437.h"
#include "console/screen/format.h"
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

// A draft named and read, or none where the weaver answered Return, the
// way back the question offers.
std::optional<Named> ask_draft(Console& con, const std::string& question) {
  for (;;) {
    std::string name;
    con.input_values(question, true, {&name});
    if (name.empty()) return std::nullopt;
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
      // What the reader noticed in a draft it took, as the editor says it.
      for (const std::string& warning : read.warnings) con.print_items({name + ": " + warning});
      return Named{std::move(*read.draft), name};
    }
  }
}

bool blank(const std::string& typed) { return trim_blanks(typed).empty(); }

// The direction, or none for Return: other drafts.
std::optional<draft::BlendDirection> ask_direction(Console& con) {
  for (;;) {
    std::string typed;
    con.input_values("BLEND ACROSS THE WARP (1) OR DOWN THE WEFT (2), RETURN: OTHER DRAFTS", true,
                     {&typed});
    if (blank(typed)) return std::nullopt;
    int choice = whole_typed(typed, 2);
    if (choice == 1) return draft::BlendDirection::across_warp;
    if (choice == 2) return draft::BlendDirection::down_weft;
    con.print_items({"PLEASE TYPE 1 OR 2"});
  }
}

// The number of steps, or 0 for Return: other drafts.
int ask_steps(Console& con) {
  for (;;) {
    std::string typed;
    con.input_values("NUMBER OF STEPS (1 TO 20, RETURN: OTHER DRAFTS)", true, {&typed});
    if (blank(typed)) return 0;
    if (int n = whole_typed(typed, draft::max_blend_steps)) return n;
    con.print_items({"PLEASE TYPE A WHOLE NUMBER FROM 1 TO 20"});
  }
}

// The weaves' true repeat across the warp (the smallest period of the
// threading) or down the weft (of the sheds), the larger of the two drafts',
// and whose it is.
struct Repeat {
  int length;
  std::string whose;
};

Repeat true_repeat(bool across, const Named& a, const Named& b) {
  auto repeat = [across](const draft::Draft& d) {
    if (across) return draft::smallest_period(d.threading);
    std::vector<draft::Mask> sheds;
    for (int p = 0; p < d.pick_count(); ++p) sheds.push_back(draft::raised(d, p));
    return draft::smallest_period(sheds);
  };
  int first = std::max(repeat(a.draft), 1), second = std::max(repeat(b.draft), 1);
  return {std::max(first, second), first == second  ? "BOTH DRAFTS"
                                   : first > second ? "THE FIRST DRAFT"
                                                    : "THE SECOND DRAFT"};
}

// Return takes the true repeat, and the line before the question says so.
int ask_width(Console& con, bool across, const Repeat& repeat) {
  std::string what = across ? "THREADS" : "PICKS";
  con.print_items({"RETURN TAKES " + std::to_string(repeat.length) + " " + what +
                   ", THE REPEAT OF " + repeat.whose + "."});
  for (;;) {
    std::string typed;
    con.input_values(what + " IN EACH STEP", true, {&typed});
    if (blank(typed)) return repeat.length;
    if (int n = whole_typed(typed, draft::max_threads)) return n;
    con.print_items({"PLEASE TYPE A WHOLE NUMBER OF " + what + " FROM 1 TO 10000"});
  }
}

// The weaver's loom, asked once a blend: its harnesses and treadles (0:
// any), and, where only the treadles are too few, whether it is a dobby.
struct Loom {
  bool asked = false;
  int harnesses = 0, treadles = 0;
  std::optional<bool> dobby;
};

int ask_loom_count(Console& con, const std::string& what) {
  for (;;) {
    std::string typed;
    con.input_values(what + " ON YOUR LOOM (RETURN: ANY)", true, {&typed});
    if (blank(typed)) return 0;
    if (int n = whole_typed(typed, draft::max_harnesses)) return n;
    con.print_items({"PLEASE TYPE A WHOLE NUMBER OF " + what + " FROM 1 TO 64"});
  }
}

bool ask_yes(Console& con, const std::string& question) {
  for (;;) {
    std::string typed;
    con.input_values(question, true, {&typed});
    std::string_view t = trim_blanks(typed);
    if (t == "Y" || t == "y") return true;
    if (t == "N" || t == "n") return false;
    con.print_items({"PLEASE TYPE Y OR N"});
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

// Why the loom cannot weave a blend so analysed, as the end of a line ("66
// HARNESSES; YOUR LOOM HAS 4"), or nothing where it can, or where only the
// answer to `A DOBBY` would tell.
std::string misfit(const draft::Analysis& analysis, const Loom& loom) {
  std::string harnesses = counted(analysis.harnesses, "HARNESS", "HARNESSES");
  std::string treadles = counted(analysis.treadles, "TREADLE", "TREADLES");
  if (loom.harnesses && analysis.harnesses > loom.harnesses)
    return harnesses + "; YOUR LOOM HAS " + std::to_string(loom.harnesses);
  if (analysis.harnesses > draft::max_harnesses) return harnesses + "; A LOOM HAS AT MOST 64";
  if (loom.dobby.value_or(true)) return "";
  if (loom.treadles && analysis.treadles > loom.treadles)
    return treadles + "; YOUR LOOM HAS " + std::to_string(loom.treadles);
  if (analysis.treadles > draft::max_treadles) return treadles + "; A TREADLE LOOM HAS AT MOST 64";
  return "";
}

// Where a weaver goes from a blend the loom cannot weave.
enum class Turn { steps, other_drafts, menu };

// The blend made, or, without it, where the weaver turned.
struct Blended {
  std::optional<draft::Draft> draft;
  Turn turn = Turn::steps;
};

// A blend whose steps are at least the true repeat wide holds each draft's
// every column in its first and last sections, and its other sections only
// deal those threads again: every such blend needs what one step of the
// repeat needs. Where that one does not fit, none does, and the weaver is
// told so and asked the way on: steps narrower than a repeat, other drafts,
// or the menu.
Turn ask_way_out(Console& con, bool across, const Repeat& repeat, const std::string& misfit) {
  std::string step = across ? counted(repeat.length, "THREAD", "THREADS")
                            : counted(repeat.length, "PICK", "PICKS");
  con.print_items({"NO BLEND OF THE TWO WHOLE REPEATS FITS YOUR LOOM: ONE STEP OF " + step + ","});
  con.print_items({"THE SMALLEST, NEEDS " + misfit});
  for (;;) {
    float choice = 0;
    con.input_values("OTHER STEPS (1), OTHER DRAFTS (2) OR THE MENU (3)", true, {&choice});
    if (choice == 1) return Turn::steps;
    if (choice == 2) return Turn::other_drafts;
    if (choice == 3) return Turn::menu;
    con.print_items({"PLEASE TYPE 1, 2 OR 3"});
  }
}

// The step questions until the blend is one the loom can weave, or the
// weaver, told that no blend of the whole repeats fits, turns away.
Blended blend_drafts(Console& con, const Named& a, const Named& b,
                     draft::BlendDirection direction) {
  bool across = direction == draft::BlendDirection::across_warp;
  Repeat repeat = true_repeat(across, a, b);
  Loom loom;
  // The smallest blend of the whole repeats, analysed when first needed.
  std::optional<draft::Analysis> smallest;
  // Where the blend just refused leaves the weaver: the steps again, or,
  // where not even the smallest blend fits, the choice of a way out.
  auto refused = [&]() {
    if (!smallest) {
      draft::BlendResult one = draft::blend(a.draft, b.draft, direction, 1, repeat.length);
      smallest = one.cloth ? draft::analyse_cloth(*one.cloth) : draft::Analysis{};
    }
    std::string why = misfit(*smallest, loom);
    return why.empty() ? Turn::steps : ask_way_out(con, across, repeat, why);
  };
  for (;;) {
    int steps = ask_steps(con);
    if (!steps) return {{}, Turn::other_drafts};
    int width = ask_width(con, across, repeat);
    draft::BlendResult blended = draft::blend(a.draft, b.draft, direction, steps, width);
    if (!blended.cloth) {
      con.print_items({blended.refusal});
      continue;
    }
    draft::Analysis analysis = draft::analyse_cloth(*blended.cloth);
    con.print_items({"THE BLEND NEEDS " + counted(analysis.harnesses, "HARNESS", "HARNESSES") +
                     " AND " + counted(analysis.treadles, "TREADLE", "TREADLES")});
    const std::string too_large =
        "A LOOM OF AT MOST 64 HARNESSES AND 64 TREADLES CANNOT WEAVE THIS BLEND";
    // Past 64 treadles only a dobby weaves it, from its liftplan.
    if (!analysis.draft && !analysis.liftplan) {
      con.print_items({too_large});
      if (Turn turn = refused(); turn != Turn::steps) return {{}, turn};
      continue;
    }
    if (!loom.asked) {
      loom.harnesses = ask_loom_count(con, "HARNESSES");
      if (loom.harnesses) loom.treadles = ask_loom_count(con, "TREADLES");
      loom.asked = true;
    }
    if (loom.harnesses && analysis.harnesses > loom.harnesses) {
      con.print_items({"THE BLEND NEEDS " + counted(analysis.harnesses, "HARNESS", "HARNESSES") +
                       "; YOUR LOOM HAS " + std::to_string(loom.harnesses)});
      if (Turn turn = refused(); turn != Turn::steps) return {{}, turn};
      continue;
    }
    // Only the treadles too few: a dobby weaves the blend from its liftplan.
    bool lifted = false;
    bool past_loom = loom.treadles && analysis.treadles > loom.treadles;
    if (past_loom || !analysis.draft) {
      if (!loom.dobby) loom.dobby = ask_yes(con, "A DOBBY (Y/N)");
      if (!*loom.dobby) {
        con.print_items({past_loom ? "THE BLEND NEEDS " +
                                         counted(analysis.treadles, "TREADLE", "TREADLES") +
                                         "; YOUR LOOM HAS " + std::to_string(loom.treadles)
                                   : too_large});
        if (Turn turn = refused(); turn != Turn::steps) return {{}, turn};
        continue;
      }
      lifted = true;
    }
    draft::Draft d = !lifted          ? std::move(*analysis.draft)
                     : analysis.draft ? draft::liftplan_of(*analysis.draft)
                                      : std::move(*analysis.liftplan);
    if (lifted) con.print_items({"YOUR DOBBY WEAVES THE BLEND FROM ITS LIFTPLAN"});
    d.title = blend_title(a, b);
    d.program = "BLENDER";
    return {std::move(d)};
  }
}

}  // namespace

// File names are typed as the file system has them, in small letters too:
// Caps Lock, which the two-shuttle designer leaves on for the programs after
// it, is off while the blender asks its questions, and as it was again for
// the closing choice and on the way to the menu.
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
    // Return at the first draft goes to the menu; at a later question, to
    // the first draft again.
    std::optional<Named> first = ask_draft(con, "FIRST DRAFT (FILE), OR RETURN FOR THE MENU");
    if (!first) {
      con.poke_byte(keyboard_status_segment, keyboard_status_offset, status);
      con.switch_program(suite::menu_program);
    }
    std::optional<Named> second =
        ask_draft(con, "SECOND DRAFT (FILE), OR RETURN FOR ANOTHER FIRST DRAFT");
    std::optional<draft::BlendDirection> direction;
    if (second) direction = ask_direction(con);
    Blended blended;
    if (direction) blended = blend_drafts(con, *first, *second, *direction);
    if (!blended.draft) {
      con.poke_byte(keyboard_status_segment, keyboard_status_offset, status);
      if (blended.turn == Turn::menu) con.switch_program(suite::menu_program);
      continue;  // other drafts, from the first question
    }
    draft::Draft blend = std::move(*blended.draft);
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
