// A program built only for the tests of keys in a real terminal, under two
// names. KEYTEST waits for keys and shows each one on row 3; Q ends it, S
// switches to LINETEST, L asks for a typed line in between, W turns the
// screen to 40 columns, C makes the cell screen current and draws its size
// on it (again at each resize), T goes back to the text screen. LINETEST
// asks for two typed lines.
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/front/run.h"
#include "console/frontend.h"

namespace {

using namespace volan;

std::string describe(const Key& k) {
  static const char* const named[] = {
      "CHARACTER", "BACKSPACE", "RETURN", "END OF INPUT", "CTRL-D", "CTRL-C", "CTRL-Z", "PAGE UP",
      "PAGE DOWN", "ESCAPE",    "TAB",    "SHIFT-TAB",    "UP",     "DOWN",   "LEFT",   "RIGHT",
      "HOME",      "END",       "INSERT", "DELETE",       "F",      "MOUSE",  "RESIZE"};
  static const char* const buttons[] = {"NONE",  "LEFT",     "MIDDLE",
                                        "RIGHT", "WHEEL UP", "WHEEL DOWN"};
  std::string text = named[k.kind];
  if (k.kind == Key::character) text += std::string(" ") + static_cast<char>(k.ch);
  if (k.kind == Key::function) text += std::to_string(k.number);
  if (k.kind == Key::mouse)
    text += std::string(" ") + buttons[static_cast<int>(k.button)] + " " + std::to_string(k.row) +
            "," + std::to_string(k.column);
  return text;
}

// The cell screen's size on its first row in natural on navy, a corner of
// olive in each corner, and the size typed again at the last row.
void draw_cells(Console& con) {
  int columns = con.screen_columns(), rows = con.screen_rows();
  std::string size = std::to_string(columns) + " X " + std::to_string(rows);
  con.set_rgb({240, 230, 200}, {0, 0, 128});
  con.clear_screen();
  con.print_items({"CELLS " + size});
  con.set_rgb({0, 0, 0}, {128, 128, 0});
  for (auto [r, c] : {std::pair{1, columns}, {rows, 1}, {rows, columns}}) {
    con.locate(r, c);
    con.print_items({"#", semi});
  }
  con.set_rgb({240, 230, 200}, {0, 0, 128});
  con.locate(rows, columns / 2);
  con.print_items({size, semi});
  con.locate(3, 1);
}

void take_keys(Console& con) {
  con.clear_screen();
  con.print_items({"WAITING FOR KEYS"});
  for (int count = 1;; ++count) {
    Key k = con.read_key();
    if (k.kind == Key::resize) draw_cells(con);
    con.locate(3, 1);
    con.print_items({"KEY " + std::to_string(count) + ": " + describe(k), spc(10)});
    if (k.kind != Key::character) continue;
    std::string line;
    switch (k.ch) {
      case 'q':
        con.end_program();
      case 's':
        con.switch_program("LINETEST");
      case 'l':
        con.locate(5, 1);
        con.input_values("LINE", true, {&line});
        con.print_items({"LINE WAS " + line});
        break;
      case 'c':
        con.use_cell_screen();
        draw_cells(con);
        break;
      case 't':
        con.use_text_screen();
        break;
      case 'w':
        con.port_write(mode_control_port, 8);
        con.clear_screen();
        con.print_items({"FORTY COLUMNS"});
        break;
      default:
        break;
    }
  }
}

void take_lines(Console& con) {
  std::string line;
  con.clear_screen();
  con.input_values("TYPED", true, {&line});
  con.print_items({"TYPED WAS " + line});
  con.input_values("AGAIN", true, {&line});
}

}  // namespace

int main(int argc, char** argv) {
  static const ConsolePolicy policy{
      "",
      [](std::string_view program) { return std::string(program) + " IS NOT THERE"; },
      [](const ImageProblem&) { return std::string("NO IMAGE"); },
      [](const FileProblem&) { return std::string("NO FILE"); },
  };
  const char* name = argc > 0 && argv[0] ? argv[0] : "";
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  return run_program(std::strcmp(name, "LINETEST") == 0 ? take_lines : take_keys, policy, argc,
                     argv);
}
