#include "suite/closing.h"

#include "suite/suite.h"

namespace volan::suite {

void closing_choice(Console& con, const ClosingVariant& variant) {
  for (int i = 0; i < variant.lines_before; ++i) con.print_items({""});
  for (const std::string& text : variant.texts) con.print_items({text});
  float answer = 0;
  con.input_values("MENU", true, {&answer});
  if (variant.clear) con.clear_screen();
  if (variant.printer_lines) {
    con.printer_items({""});
    con.printer_items({""});
  }
  if (answer == 1.0f) return;
  con.switch_program(menu_program);
}

}  // namespace volan::suite
