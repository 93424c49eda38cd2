#include "lesson/ddlesson.h"

#include <array>
#include <span>
#include <string>

#include "lesson/draft_of.h"
#include "lesson/drawdown.h"
#include "suite/closing.h"
#include "suite/drafts.h"

namespace volan::lesson {

namespace {

// The example texts are single print items sized to the 80-column screen:
// their runs of blanks push the next word to the start of a row.
const char* const threading_example =
    "(FOR EXAMPLE, IF YOU WANT TO DISPLAY THE PATTERN CALLED 'ROSEPATH', ENTER THE   "
    "FOLLOWING SEQUENCE OF 4 NUMBERS, ONE-AT-A-TIME AND WHEN REQUESTED,              "
    "1,2,3,4,3,2,1,4 REPEATED FOR A TOTAL OF 2O WARP THREADS)";
const char* const tie_up_example =
    "(FOR THE 'ROSEPATH' EXAMPLE, ENTER THE FOLLOWING SEQUENCE OF 6 NUMBERS, IN PAIRS"
    " AND WHEN REQUESTED, 1,2 2,3 3,4 1,4 1,3 2,4; INCLUDE THE COMMA IN EACH PAIR)";
const char* const treadling_example =
    "(FOR THE 'ROSEPATH' EXAMPLE, ENTER THE FOLLOWING SEQUENCE OF 4 NUMBERS,         "
    "ONE-AT-A-TIME AND WHEN REQUESTED, 1,2,3,4,3,2,1,4, REPEATED FOR A TOTAL OF 14   "
    "WEFT THREADS; ";

// The lesson's own closing: two empty lines and an invitation to try other
// numbers; the screen stays as it is whatever the answer.
const suite::ClosingVariant lesson_closing{
    .lines_before = 2,
    .texts = {"NOW, TRY THIS PROGRAM WITH YOUR OWN NUMBERS! ENTER NUMERAL 1 TO CONTINUE,",
              "OR ENTER ANY OTHER NUMERAL TO RETURN TO"},
    .clear = false,
    .printer_lines = false};

// The question line, then the answer typed after "? " on the next line.
void ask(Console& con, const char* before, int n, const char* after,
         std::initializer_list<Target> targets) {
  con.print_items({before, semi, num(static_cast<float>(n)), semi, after});
  con.input_values("", true, targets);
}

void show_drawdown(Console& con, const std::vector<std::string>& rows) {
  for (const std::string& row : rows) {
    for (char c : row) con.print_items({std::string(1, c), semi});
    con.print_items({""});
  }
}

}  // namespace

void run_ddlesson(Console& con) {
  // The tables last as long as the program; every run types the same
  // entries again.
  std::array<float, threading_size> threading{};
  std::array<TreadleTie, tie_up_size> tie_up{};
  std::array<float, treadling_size> treadling{};

  for (;;) {
    con.clear_screen();

    con.print_items({"TYPE THE THREADING ORDER FOR"});
    con.print_items({"  20 WARP THREADS AND"});
    con.print_items({"  4 HARNESSES"});
    con.print_items({threading_example});
    con.print_items({""});
    for (int j = 1; j <= lesson_threads; ++j)
      ask(con, "THREAD #", j, " TO HARNESS #", {&threading[j - 1]});
    con.print_items({""});

    con.print_items({"TYPE THE TIE-UP ORDER FOR"});
    con.print_items({"  6 TREADLES AND"});
    con.print_items({"  2 SHAFTS PER TREADLE"});
    con.print_items({tie_up_example});
    con.print_items({""});
    for (int t = 1; t <= lesson_treadles; ++t)
      ask(con, "TREADLE #", t, " TO HARNESSES #'S", {&tie_up[t].first, &tie_up[t].second});
    con.print_items({""});

    con.print_items({"TYPE THE TREADLING ORDER FOR"});
    con.print_items({"  14 WEFT THREADS"});
    con.print_items({treadling_example});
    con.print_items(
        {"TREADLES #5 & #6 ARE USED FOR 'TABBY' AND ARE NOT NORMALLY USED IN DRAWDOWNS)"});
    con.print_items({""});
    for (int i = 1; i <= lesson_wefts; ++i)
      ask(con, "FOR WEFT #", i, " TREADLE #", {&treadling[i - 1]});
    con.print_items({""});

    auto threads = std::span(threading).first(lesson_threads);
    auto wefts = std::span(treadling).first(lesson_wefts);
    show_drawdown(con, drawdown(threads, tie_up, wefts));
    suite::keep_draft(con, draft_of(threads, tie_up, wefts));

    suite::closing_choice(con, lesson_closing);
  }
}

}  // namespace volan::lesson
