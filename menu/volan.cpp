#include "menu/volan.h"

#include <array>

namespace volan::menu {

namespace {

struct Choice {
  const char* line;
  const char* program;
};

constexpr std::array<Choice, 12> choices{{
    {"1. MATERIALS COST ESTIMATING-----SCREEN ONLY", "WEAVE"},
    {"2. MATERIALS COST ESTIMATING-----SCREEN + PRINTER", "YARNCALC"},
    {"3. TREVANS' FABRIC ANALYSIS FOR TIE-UP AND TREADLING-----SCREEN ONLY", "TREVANS"},
    {"4. TREVANS' FABRIC ANALYSIS FOR TIE-UP AND TREADLING-----PRINTER ONLY", "TREVALST"},
    {"5. DALWICK'S *TIDYDRAW* DRAWDOWN PROGRAM", "DALWICK"},
    {"6. PELLOW/AMBERLY DUOWEFT PATTERN DESIGN-----COLOR", "DUOWEFT"},
    {"7. RECALL SAVED DUOWEFT DESIGNS", "DUOSHOW"},
    {"8. FARRISH'S LETTERDR", "LETTERDR"},
    {"9. BASIC PROGRAMMING TUTORIAL FOR PATTERNS---WENTLOW", "DDLESSON"},
    {"10. FABRIC ANALYSIS PROGRAM---ALBIN TARKE", "TARKE"},
    {"11. A DRAFT-BLENDER---DERVAN WENTLOW", "BLENDER"},
    {"12. EXIT TO MAIN MENU AND DOS", nullptr},
}};

}  // namespace

void run_volan(Console& con) {
  con.clear_screen();
  // The title and its underline start at the same column, through the same
  // positioning item.
  con.print_items({tab(20), "WEAVING MENU"});
  con.print_items({tab(20), "~~~~~~~~~~~~"});
  con.print_items({""});
  con.print_items({""});
  for (const Choice& c : choices) con.print_items({c.line});
  for (int i = 0; i < 3; ++i) con.print_items({""});
  float number = 0;
  con.input_values("ENTER YOUR SELECTED NUMBER", true, {&number});
  // Exact comparisons: 3 and 3.0 are choice 3, 2.5 is no choice.
  for (int i = 1; i <= 11; ++i)
    if (number == static_cast<float>(i)) con.switch_program(choices[i - 1].program);
  con.end_program();
}

}  // namespace volan::menu
