#include "letterdraft/letterdr.h"

#include <string>

#include "letterdraft/draft.h"
#include "letterdraft/draft_of.h"
#include "suite/closing.h"
#include "suite/drafts.h"

namespace volan::letterdraft {

namespace {

// Each cell goes first to the printer and then to the screen, and so does the
// carriage return that ends its row on both.
void send_both(Console& con, const Text& cell) {
  con.printer_items({cell, semi});
  con.print_items({cell, semi});
}

void draw_drawdown(Console& con, const std::string& threading, const std::string& lifts) {
  for (size_t pick = 0; pick + 1 < lifts.size(); pick += 2) {
    std::string row = drawdown_row(threading, std::string_view(lifts).substr(pick, 2));
    for (char cell : row) send_both(con, Text{std::string(1, cell)});
    send_both(con, chr(13));
  }
}

}  // namespace

void run_letterdr(Console& con) {
  for (;;) {
    con.clear_screen();
    con.print_items({"ENTER NAME IN CAPS WITH NO SPACES"});
    con.print_items({""});
    std::string name;
    con.input_values("", true, {&name});
    con.print_items({"N$= ", semi, name});

    std::string digits = letter_numbers(name);
    con.print_items({"K$= ", semi, digits});

    std::string threading = digits;
    for (int pass = 0; pass < 2; ++pass) {
      threading = smoothing_pass(threading);
      con.print_items({"T$= ", semi, threading});
    }
    threading = join_repeat(threading);
    con.print_items({"T$= ", semi, threading});
    threading = three_repeats(threading);
    con.print_items({"T$= ", semi, threading});

    std::string lifts = lift_sequence(threading);
    con.print_items({"H$= ", semi, lifts});

    con.printer_items({"N$=", semi, name});
    con.printer_items({"T$=", semi, threading});
    con.printer_items({"H$=", semi, lifts});

    draw_drawdown(con, threading, lifts);
    suite::keep_draft(con, draft_of(name, threading, lifts));

    suite::closing_choice(con, suite::ClosingVariant{3, {suite::closing_text}, true, false});
  }
}

}  // namespace volan::letterdraft
