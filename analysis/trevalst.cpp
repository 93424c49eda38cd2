/*
 * Runs the printer analysis as a loop of entry, listing, saving the draft and the closing choice.
 * The loop has no exit of its own: a run ends inside enter_rows_and_derive or closing_choice.
 */
#include "analysis/trevalst.h"

#include "analysis/draft_of.h"
#include "analysis/entry.h"
#include "analysis/listing.h"
#include "suite/closing.h"
#include "suite/drafts.h"

namespace volan::analysis {

void run_trevalst(Console& con) {
  con.clear_screen();
  for (;;) {
    // A repeated run starts here, on the screen the closing choice cleared.
    Drawdown drawdown;
    ask_counts(con, drawdown);
    con.print_items({first_instruction});
    con.print_items(
        {"USE NUMERAL 1 FOR THOSE THREADS THAT CROSS OVER A WARP THREAD AND NUMERAL 0 "
         "FOR THOSE THAT DO NOT"});
    con.print_items({""});
    Draft draft = enter_rows_and_derive(con, drawdown);
    list_on_printer(con, drawdown, draft);
    // Kept before the closing choice, which comes back only for a repeat.
    suite::keep_draft(con, draft_of(drawdown, draft, "TREVALST"));
    suite::closing_choice(
        con, suite::ClosingVariant{.lines_before = 3, .clear = true, .printer_lines = true});
  }
}

}  // namespace volan::analysis
