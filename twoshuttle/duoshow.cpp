#include "twoshuttle/duoshow.h"

#include <string>

#include "suite/suite.h"
#include "twoshuttle/design.h"

namespace volan::twoshuttle {

void run_duoshow(Console& con) {
  con.set_text_mode(0, 1);
  for (;;) {
    std::string name;
    con.input_values("What pattern do you want to see", true, {&name});
    // A saved image is the designer's 40-column screen with sixteen
    // background colours; show it in that mode whatever the screen was.
    con.port_write(mode_control_port, design_display_mode);
    con.clear_screen();
    con.locate(20, 1);
    ImageResult loaded = con.load_screen_image(name, color_memory_segment, 0);
    if (!loaded.ok) {
      con.print_items({loaded.message});
      continue;
    }
    con.print_items({""});
    con.print_items({""});
    std::string answer;
    con.input_values("Do you wish another pattern", true, {&answer});
    if (answer != "Y") {
      con.port_write(mode_control_port, suite::standard_display_mode);
      con.switch_program(suite::menu_program);
    }
  }
}

}  // namespace volan::twoshuttle
