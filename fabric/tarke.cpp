/*
 * Runs the dialogue as a loop: instructions, typed rows, analysis, listing, draft file, closing
 * question. The typed rows go unchanged to the analysis, the listing and the draft, so all three
 * work from the same pattern.
 */
#include "fabric/tarke.h"

#include <string>
#include <vector>

#include "fabric/analyse.h"
#include "fabric/draft_of.h"
#include "suite/closing.h"
#include "suite/drafts.h"

namespace volan::fabric {

namespace {

constexpr int most_rows = 80;

// The instructions name the marks from the same values the analysis compares with.
void show_instructions(Console& con) {
  con.clear_screen();
  con.print_items({"ENTER PATTERN TO ANALYZE:"});
  con.print_items({" START FROM BOTTOM OF CLOTH."});
  con.print_items({" ENTER PATTERN LINE FROM LEFT TO RIGHT."});
  con.print_items({"  FOLLOWING '?' ENTER EACH LINE BY"});
  con.print_items({"  USING '", semi, std::string(1, warp_mark), semi, "' FOR WARP THREAD, AND"});
  con.print_items({"  USING '", semi, std::string(1, weft_mark), semi, "' FOR WEFT THREAD."});
  con.print_items({"  PRESS 'RETURN' TO END EACH LINE."});
  con.print_items({"  PRESS 'RETURN' TWICE AFTER LAST LINE."});
  con.print_items({""});
}

// Rows up to an empty one, or the 80th; nothing typed is checked.
std::vector<std::string> enter_rows(Console& con) {
  std::vector<std::string> rows;
  // A full pattern ends here without reading an empty line, so the next line typed answers the
  // closing question.
  while (static_cast<int>(rows.size()) < most_rows) {
    std::string row;
    con.input_values("", true, {&row});
    if (row.empty()) break;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

void run_tarke(Console& con) {
  for (;;) {
    show_instructions(con);
    std::vector<std::string> rows = enter_rows(con);
    FabricAnalysis analysis = analyse_fabric(rows);

    con.print_items({""});
    con.print_items({""});
    // num() brings a blank on either side, so the words carry none: " 2 HARNESSES AND 2 TREADLES
    // REQUIRED".
    con.print_items({num(static_cast<float>(analysis.harness_count())), semi, "HARNESSES AND", semi,
                     num(static_cast<float>(analysis.treadle_count())), semi, "TREADLES REQUIRED"});
    con.print_items({""});
    for (const std::string& line : draft_lines(rows, analysis)) con.print_items({line});
    // Comes after the listing, so a refusal shows between the draft and the closing text.
    suite::keep_draft(con, draft_of(rows, analysis));

    // The loop has no exit of its own: an answer of 1 returns here and starts over, while 0, 2 or
    // 1.5 leaves from inside this call.
    suite::closing_choice(con, suite::ClosingVariant{0, {suite::closing_text}, false, false});
  }
}

}  // namespace volan::fabric
