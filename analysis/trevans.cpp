/*
 * Prints the introduction once, then repeats the analysis. Each pass asks for the counts and rows
 * of a drawdown, derives a draft from them, lists both on the screen, hands the draft to the suite
 * and asks the closing choice. The loop has no exit of its own, so a run ends inside one of the
 * calls.
 */
#include "analysis/trevans.h"

#include "analysis/draft_of.h"
#include "analysis/entry.h"
#include "analysis/listing.h"
#include "suite/closing.h"
#include "suite/drafts.h"

namespace volan::analysis {

void run_trevans(Console& con) {
  con.clear_screen();
  con.print_items({"THIS PROGRAM IS BASED ON ONE PUBLISHED IN TW&L BY ORVA TREVANS."});
  con.print_items({""});
  con.print_items({"IT PROVIDES THREADING, TIE-UP, AND TREADLING FROM DRAWDOWN INPUT."});
  con.print_items({""});
  con.print_items({"TIE-UP WILL BE CONSISTENT WITH A LOOM EMPLOYING A RISING SHED."});
  for (;;) {
    // A repeated run starts here, on the screen the closing choice cleared.
    con.print_items({""});
    // Made anew on each pass, so a repeated run starts without the cells of the run before.
    Drawdown drawdown;
    ask_counts(con, drawdown);
    con.print_items({""});
    con.print_items({first_instruction});
    con.print_items(
        {"USE NUMERAL 1 FOR THOSE THREADS THAT CROSS OVER A WARP THREAD AND NUMERAL 0 "
         "FOR  THOSE THAT DO NOT"});
    con.print_items({""});
    Draft draft = enter_rows_and_derive(con, drawdown);
    list_on_screen(con, drawdown, draft);
    suite::keep_draft(con, draft_of(drawdown, draft, "TREVANS"));
    suite::closing_choice(con, suite::ClosingVariant{.lines_before = 3, .clear = true});
  }
}

}  // namespace volan::analysis
