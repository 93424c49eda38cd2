#include "twoshuttle/duoweft.h"

#include <algorithm>
#include <array>
#include <string>

#include "suite/suite.h"
#include "twoshuttle/design.h"

namespace volan::twoshuttle {

namespace {

// Rows 20 to 23 hold the questions and the listing below the design; column
// 40 and the pause line on row 24 are never blanked.
constexpr int prompt_first_row = 20;
constexpr int prompt_last_row = 23;
constexpr int prompt_last_column = 39;
constexpr int completion_row = 20;
constexpr int pause_row = 24;

class Designer {
 public:
  enum class Next { pattern, threading, colours };

  explicit Designer(Console& con) : con_(con) {}

  void start_up();
  void introduction();
  void threading_entry();
  void colour_dialogue();
  void design_fill();
  void row_entry();
  void row_changes();
  void save_dialogue();
  Next next_action();

 private:
  enum class RowEnd { next, quit };
  RowEnd row_routine(int r, bool repaint_first);
  std::string ask_row_letters(int r);
  std::string ask_change_this_row();
  int ask_row_to_change();
  void paint_row_background(int r);
  void draw_block(int r, int c);
  void blank_rows(int first, int last);
  void clear_prompt_area();
  void listing();
  void show_save_failure(const std::string& message);
  void text_colours() { con_.set_color(7, 0); }

  Console& con_;
  std::string repeat_;
  int background_ = 0;
  int pattern_ = 0;
  int current_row_ = 1;
  // Slots 0 to 20 as the treadling keeps them; rows 1 to 19 are the design's.
  // A new pattern overwrites only the rows it reaches.
  std::array<std::string, design_rows + 2> row_letters_{};
  int rows_recorded_ = 0;
};

void Designer::start_up() {
  // Caps Lock on, so that letters typed without Shift arrive as the capitals
  // the threading is usually typed in.
  std::uint8_t status = con_.peek_byte(keyboard_status_segment, keyboard_status_offset);
  con_.poke_byte(keyboard_status_segment, keyboard_status_offset, status | caps_lock_bit);
  con_.port_write(mode_control_port, design_display_mode);
  con_.set_text_mode(0, 1);
  con_.clear_screen();
  current_row_ = 1;
  con_.print_items({""});
  text_colours();
}

void Designer::introduction() {
  con_.print_items({"This program helps you design weft-face"});
  con_.print_items({"weave structures which use two shuttles"});
  con_.print_items({"such as:"});
  // The menu's positioning item; 45 counts round the 40-column line to 5.
  con_.print_items({tab(45), "Boundweave on Opposites and "});
  con_.print_items({tab(45), "Hallowmeres's block weaves"});
  con_.print_items({""});
}

void Designer::threading_entry() {
  for (;;) {
    con_.input_values(" Enter one repeat (e.g. abcba)     ", true, {&repeat_});
    std::string refusal = repeat_refusal(repeat_);
    if (refusal.empty()) return;
    con_.print_items({refusal});
  }
}

void Designer::colour_dialogue() {
  con_.clear_screen();
  text_colours();
  con_.print_items({"  Color numbers: "});
  con_.print_items({""});
  con_.print_items({""});
  for (int n = 0; n < 16; ++n)
    con_.print_items({num(static_cast<float>(n)), comma, colour_names[n]});
  float typed = 0;
  do {
    con_.print_items({""});
    con_.print_items({""});
    con_.input_values(" Background color (number)", true, {&typed});
  } while (!colour_in_range(typed));
  background_ = colour_number(typed);
  do {
    con_.print_items({""});
    con_.input_values(" Pattern color? (number)", true, {&typed});
  } while (!colour_in_range(typed));
  pattern_ = colour_number(typed);
}

void Designer::design_fill() {
  con_.set_color(background_, background_);
  for (int y = 1; y <= design_rows; ++y)
    for (int x = 1; x <= design_columns; ++x) draw_block(y, x);
}

void Designer::row_entry() {
  while (current_row_ <= design_rows)
    if (row_routine(current_row_, false) == RowEnd::quit) return;
  con_.locate(completion_row, 2);
  con_.print_items({"P A T T E R N  C O M P L E T E"});
  rows_recorded_ = design_rows;
}

Designer::RowEnd Designer::row_routine(int r, bool repaint_first) {
  if (repaint_first) paint_row_background(r);
  for (;;) {
    std::string letters = ask_row_letters(r);
    std::string answer = ask_change_this_row();
    if (answer == "Q") {
      row_letters_[r] = letters;
      rows_recorded_ = r;
      return RowEnd::quit;
    }
    if (answer == "N") {
      row_letters_[r] = letters;
      current_row_ = r + 1;
      return RowEnd::next;
    }
    paint_row_background(r);  // "Y": the row is entered afresh
  }
}

// Asks for the blocks of row r and draws them in the pattern colour.
std::string Designer::ask_row_letters(int r) {
  con_.locate(21, 2);
  text_colours();
  std::string letters;
  con_.input_values("Which blocks do you want colored", true, {&letters});
  con_.set_color(pattern_, background_);
  for (int c : pattern_columns(repeat_, letters)) draw_block(r, c);
  return letters;
}

// Asks until the answer is one of Y, N and Q; the row's letters stay as typed.
std::string Designer::ask_change_this_row() {
  for (;;) {
    con_.locate(21, 3);
    text_colours();
    con_.print_items({""});
    con_.print_items({" Do you want to change this row    "});
    std::string answer;
    con_.input_values("  yes / Y, no / N, or quit / Q", true, {&answer});
    clear_prompt_area();
    if (answer == "Y" || answer == "N" || answer == "Q") return answer;
  }
}

void Designer::paint_row_background(int r) {
  con_.set_color(background_, background_);
  for (int x = 1; x <= design_columns; ++x) {
    con_.locate(r, x, 0);
    con_.print_items({chr(full_block)});
  }
}

// One design cell: the full block in the colours in force. The item ends its
// line, so the cursor always leaves the design row it drew on.
void Designer::draw_block(int r, int c) {
  con_.locate(r, c);
  con_.print_items({chr(full_block)});
}

void Designer::row_changes() {
  for (;;) {
    con_.locate(21, 3);
    text_colours();
    std::string answer;
    con_.input_values(" Do you want to change a row Y/N", true, {&answer});
    if (answer == "N") return;
    if (answer != "Y") continue;
    current_row_ = ask_row_to_change();
    clear_prompt_area();
    row_routine(current_row_, true);
  }
}

// Only the design's rows 1 to 19 can be changed; any other number, or one
// that is not whole, is asked for again on the same row of the prompt area.
int Designer::ask_row_to_change() {
  float row = 0;
  for (;;) {
    con_.input_values(" Which row do you want to change", true, {&row});
    if (is_design_row(row)) return static_cast<int>(row);
    blank_rows(22, prompt_last_row);
    con_.locate(22, 1);
  }
}

void Designer::save_dialogue() {
  for (;;) {
    con_.locate(22, 1);
    std::string answer;
    con_.input_values("Do you want to save this pattern Y/N", true, {&answer});
    if (answer == "N") {
      clear_prompt_area();
      listing();
      break;
    }
    if (answer != "Y") continue;
    std::string name;
    con_.input_values("What do you want to call it", true, {&name});
    clear_prompt_area();
    // The listing is on the screen when the memory is copied, so the file
    // carries it below the design.
    listing();
    ImageResult saved = con_.save_screen_image(name, color_memory_segment, 0, memory_size);
    if (!saved.ok) show_save_failure(saved.message);
    break;
  }
  con_.locate(pause_row, 2);
  std::string any;
  con_.input_values("Enter any letter to continue ", false, {&any});
  clear_prompt_area();
}

// The reason a save failed, on the rows after the listing and above the pause
// line, so it stays in view while the weaver reads it.
void Designer::show_save_failure(const std::string& message) {
  int next_row = con_.cursor_row() + (con_.cursor_column() > 1 ? 1 : 0);
  int needed =
      std::max(1, static_cast<int>((message.size() + design_columns - 1) / design_columns));
  int first = std::max(prompt_first_row, std::min(next_row, pause_row - needed));
  blank_rows(first, std::min(first + needed - 1, prompt_last_row));
  con_.locate(first, 1);
  con_.print_items({message});
}

Designer::Next Designer::next_action() {
  for (;;) {
    text_colours();
    con_.print_items({" Do you wish to do another pattern with"});
    con_.print_items({"       this threading / P or another"});
    con_.print_items({"       threading / T or another   "});
    std::string answer;
    con_.input_values("       color /C or quit /Q ", true, {&answer});
    clear_prompt_area();
    current_row_ = 1;
    if (answer == "T") return Next::threading;
    if (answer == "C") return Next::colours;
    if (answer == "P") return Next::pattern;
    if (answer == "Q") {
      con_.port_write(mode_control_port, suite::standard_display_mode);
      con_.switch_program(suite::menu_program);
    }
  }
}

// Blanks columns 1 to 39 of the rows, one cell at a time, in the colours in
// force; column 40 keeps what it shows.
void Designer::blank_rows(int first, int last) {
  for (int y = first; y <= last; ++y)
    for (int x = 1; x <= prompt_last_column; ++x) {
      con_.locate(y, x);
      con_.print_items({chr(blank)});
    }
}

void Designer::clear_prompt_area() {
  blank_rows(prompt_first_row, prompt_last_row);
  con_.locate(prompt_first_row, 3);
}

// The threading repeat and the treadling, one entry per recorded row, each
// followed by a comma; the cursor stays behind the last comma.
void Designer::listing() {
  con_.locate(prompt_first_row, 3);
  con_.print_items({"Threading is  ", repeat_});
  con_.print_items({"Treadling is ", semi});
  for (int i = 1; i <= rows_recorded_; ++i) con_.print_items({row_letters_[i], ",", semi});
}

}  // namespace

void run_duoweft(Console& con) {
  Designer designer(con);
  designer.start_up();
  designer.introduction();
  Designer::Next next = Designer::Next::threading;
  for (;;) {
    if (next == Designer::Next::threading) designer.threading_entry();
    if (next != Designer::Next::pattern) designer.colour_dialogue();
    designer.design_fill();
    designer.row_entry();
    designer.row_changes();
    designer.save_dialogue();
    next = designer.next_action();
  }
}

}  // namespace volan::twoshuttle
