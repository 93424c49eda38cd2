// The console's statements on the cell screen, through the scripted front
// end, and the fallback of a front end that draws no cells.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/frontend.h"
#include "console/testing/scripted.h"

namespace volan {
namespace {

constexpr Rgb navy{0, 0, 128}, olive{128, 128, 0}, natural{240, 230, 200};

TEST(CellScreen, TakesTheWindowsSizeAndDrawsInRgb) {
  ScriptOptions options;
  options.window = {160, 50};
  ScriptRun r = run_keys(
      [](Console& c) {
        c.print_items({"ON THE TEXT SCREEN"});
        c.use_cell_screen();
        EXPECT_EQ(c.screen_columns(), 160);
        EXPECT_EQ(c.screen_rows(), 50);
        c.set_rgb(natural, navy);
        c.locate(50, 155);
        c.print_items({"CLOTH", semi});  // the last row's last columns, no scroll
        c.set_color(14, 1);
        c.locate(2, 1);
        c.print_items({"A", tab(100), "B"});
        c.read_key();
      },
      {key('x')}, options);
  ASSERT_TRUE(r.cells);
  EXPECT_EQ(r.cells->size(), (CellSize{160, 50}));
  std::vector<std::string> rows = r.cell_rows();
  ASSERT_EQ(rows.size(), 50u);
  EXPECT_EQ(rows[0], "");  // the cell screen starts cleared
  EXPECT_EQ(rows[1], "A" + std::string(98, ' ') + "B");
  EXPECT_EQ(rows[49], std::string(154, ' ') + "CLOTH");
  EXPECT_EQ(r.cells->at(49, 154).fg, natural);
  EXPECT_EQ(r.cells->at(49, 158).bg, navy);
  EXPECT_EQ(r.cells->at(1, 0).fg, (Rgb{255, 255, 85}));  // colour 14 of the sixteen
  EXPECT_EQ(r.cells->at(1, 0).bg, (Rgb{0, 0, 170}));
  EXPECT_EQ(r.cells->at(1, 1).bg, (Rgb{0, 0, 170}));  // tab's blanks in the colours
  EXPECT_EQ(r.cells->at(2, 0).bg, (Rgb{0, 0, 0}));
  // The text screen stays as the program left it.
  EXPECT_EQ(r.rows()[0], "ON THE TEXT SCREEN");
  ASSERT_FALSE(r.cell_frames.empty());
  EXPECT_EQ(r.cell_frames.back().at(49, 158).ch, 'H');
}

// Cells printed as they are: each in its own colours, as far as the row
// goes (no wrap, no scroll), the cursor after the last; on the text screen
// in the nearest of the sixteen.
TEST(CellScreen, CellsPrintedAsTheyAreUpToTheRowsEnd) {
  const std::vector<Cell> cells = {{'N', natural, navy}, {219, olive, natural}, {'X', navy, olive}};
  ScriptRun r = run_script([&](Console& c) {
    c.print_cells(1, 2, cells);
    c.use_cell_screen();
    c.print_cells(3, 10, cells);
    EXPECT_EQ(c.cursor_row(), 3);
    c.print_cells(25, 79, cells);  // the last row's last two columns
    c.print_cells(4, 81, cells);   // past the row: nothing
  });
  ASSERT_TRUE(r.cells);
  EXPECT_EQ(r.cells->at(2, 9), cells[0]);
  EXPECT_EQ(r.cells->at(2, 10), cells[1]);
  EXPECT_EQ(r.cells->at(2, 11), cells[2]);
  EXPECT_EQ(r.cells->at(2, 12), Cell{});
  EXPECT_EQ(r.cell_rows()[24], std::string(78, ' ') + "N\xdb");
  EXPECT_EQ(r.cell_rows()[3], "");
  EXPECT_EQ(r.rows()[0], " N\xdbX");
  EXPECT_EQ(r.screen.attr_at(0, 1), 0x1F);  // bright white on blue
}

TEST(CellScreen, TheTextScreenComesBackAsItWas) {
  ScriptRun r = run_script([](Console& c) {
    c.set_color(4, 0);
    c.print_items({"MENU", semi});
    c.use_cell_screen();
    c.print_items({"DRAFT"});
    EXPECT_EQ(c.cursor_row(), 2);
    c.use_text_screen();
    EXPECT_EQ(c.screen_columns(), 80);
    EXPECT_EQ(c.cursor_row(), 1);
    EXPECT_EQ(c.cursor_column(), 5);
    c.print_items({"!"});
    c.use_cell_screen();  // the same size: as it was left
    c.print_items({"MORE"});
  });
  EXPECT_EQ(r.rows()[0], "MENU!");
  EXPECT_EQ(r.screen.attr_at(0, 4), 4);  // the text screen's colours kept
  EXPECT_EQ(r.cell_rows()[0], "DRAFT");
  EXPECT_EQ(r.cell_rows()[1], "MORE");
}

TEST(CellScreen, AResizeIsAKeyAndTheScreenHasTheNewSize) {
  ScriptRun r = run_keys(
      [](Console& c) {
        c.use_cell_screen();
        c.print_items({"BEFORE"});
        Key k = c.read_key();
        EXPECT_EQ(k.kind, Key::resize);
        EXPECT_EQ(c.screen_columns(), 200);
        EXPECT_EQ(c.screen_rows(), 60);
        EXPECT_EQ(c.cursor_row(), 1);
        c.print_items({"AFTER"});
        k = c.read_key();
        EXPECT_EQ(k.kind, Key::resize);  // too large: the most the screen takes
        EXPECT_EQ(c.screen_columns(), max_cell_size.columns);
        EXPECT_EQ(c.screen_rows(), max_cell_size.rows);
        k = c.read_key();
        EXPECT_EQ(k.kind, Key::resize);  // too small: the least
        EXPECT_EQ(c.screen_columns(), 80);
        EXPECT_EQ(c.screen_rows(), 25);
        c.print_items({"SMALL"});
        c.read_key();
      },
      {resize_to(200, 60), resize_to(9999, 9999), resize_to(10, 3), key('q')});
  EXPECT_EQ(r.cell_rows()[0], "SMALL");
  ASSERT_GE(r.cell_frames.size(), 2u);
  EXPECT_EQ(r.cell_frames[0].row_text(0), "BEFORE");
  EXPECT_EQ(r.cell_frames[1].size(), (CellSize{200, 60}));
  EXPECT_EQ(r.cell_frames[1].row_text(0), "AFTER");  // cleared: BEFORE is gone
}

TEST(CellScreen, AResizeOnTheTextScreenIsNoKey) {
  ScriptRun r = run_keys(
      [](Console& c) {
        Key k = c.read_key();
        EXPECT_EQ(k.kind, Key::character);
        c.use_cell_screen();
        EXPECT_EQ(c.screen_columns(), 120);  // the window as it is now
      },
      {resize_to(120, 40), key('a')});
  EXPECT_EQ(r.keys_read, 1u);
}

TEST(CellScreen, TypedLinesEchoAndEditAndLiveThroughAResize) {
  ScriptOptions options;
  options.window = {100, 30};
  float harnesses = 0;
  std::string name;
  ScriptRun r = run_keys(
      [&](Console& c) {
        c.use_cell_screen();
        c.set_rgb({255, 255, 255}, olive);
        c.input_values("HARNESSES", true, {&harnesses});
        c.input_values("NAME", true, {&name});
      },
      {"x", "8", key('R'), key('O'), resize_to(120, 40), key('S'), key(Key::backspace),
       key(Key::backspace), key('T'), key(Key::enter)},
      options);
  EXPECT_EQ(harnesses, 8);
  EXPECT_EQ(name, "RT");
  std::vector<std::string> rows = r.cell_rows();
  ASSERT_EQ(rows.size(), 40u);
  EXPECT_EQ(rows[0], "HARNESSES? x");
  EXPECT_EQ(rows[1], "PLEASE TYPE A NUMBER");
  EXPECT_EQ(rows[2], "HARNESSES? 8");
  EXPECT_EQ(rows[3], "NAME? RT");
  EXPECT_EQ(r.cells->at(3, 0).bg, olive);
  EXPECT_EQ(r.cells->at(3, 7).bg, olive);  // Backspace blanks in the current colours
}

// A question on the bottom rows of a large window that is made smaller
// while it is answered stays in sight, as far from the bottom as it was:
// the rows above it kept from the top, the answer typed on where it shows.
TEST(CellScreen, ALineOnTheBottomRowsStaysInSightWhenTheWindowShrinks) {
  ScriptOptions options;
  options.window = {160, 50};
  std::string colour;
  ScriptRun r = run_keys(
      [&](Console& c) {
        c.use_cell_screen();
        c.print_items({"THE DRAFT"});
        c.locate(50, 1);
        c.print_items({"LAST ROW", semi});
        c.locate(49, 1);
        c.input_values("COLOUR", true, {&colour});
      },
      {key('N'), key('A'), resize_to(80, 25), key('V'), key('Y'), key(Key::enter)}, options);
  EXPECT_EQ(colour, "NAVY");
  std::vector<std::string> rows = r.cell_rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "THE DRAFT");
  EXPECT_EQ(rows[23], "COLOUR? NAVY");
  EXPECT_EQ(rows[24], "LAST ROW");
}

TEST(CellScreen, ScrollsAtTheBottom) {
  ScriptRun r = run_script([](Console& c) {
    c.use_cell_screen();
    for (int i = 1; i <= 30; ++i) c.print_items({"LINE", num(static_cast<float>(i))});
  });
  std::vector<std::string> rows = r.cell_rows();
  EXPECT_EQ(rows[0], "LINE 7");
  EXPECT_EQ(rows[23], "LINE 30");
  EXPECT_EQ(rows[24], "");
}

TEST(CellScreen, AWaitForAKeyEndsWithNoneOrWithTheKey) {
  ScriptRun r = run_keys(
      [](Console& c) {
        c.use_cell_screen();
        EXPECT_FALSE(c.read_key_for(std::chrono::milliseconds(10)));
        std::optional<Key> k = c.read_key_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(k);
        EXPECT_EQ(k->ch, 'A');
        EXPECT_EQ(c.read_key().ch, 'B');  // a wait without bound passes over none
      },
      {no_key(), key('A'), no_key(), key('B')});
  EXPECT_EQ(r.keys_read, 2u);
}

// A front end that draws no cells: the scripted one's keys, and the frames
// it is shown, which are text screens.
class TextOnly : public FrontEnd {
 public:
  void frame(const Screen& s) override { shown.push_back(s); }
  Key read_key(const Screen&) override {
    return keys_left-- > 0 ? Key{Key::character, 'k'} : Key{Key::end_of_input};
  }
  bool program_exists(std::string_view) override { return false; }
  PrinterResult printer_write(std::string_view, std::string&) override {
    return PrinterResult::sent;
  }
  std::vector<Screen> shown;
  int keys_left = 1;
};

TEST(CellScreen, AFrontEndWithoutCellsShowsThemFoldedIntoTheSixteen) {
  TextOnly front;
  ConsolePolicy policy;
  Console c(front, policy, Screen{}, 0);
  c.use_cell_screen();
  EXPECT_EQ(c.screen_columns(), 80);
  EXPECT_EQ(c.screen_rows(), 25);
  c.set_rgb(navy, natural);  // nearest: blue on white
  c.locate(25, 78);
  c.print_items({"END", semi});
  c.set_rgb({200, 0, 0}, {0, 0, 0});
  c.locate(1, 1);
  c.print_items({"RED", semi});
  EXPECT_EQ(c.read_key().ch, 'k');
  ASSERT_EQ(front.shown.size(), 1u);
  const Screen& s = front.shown[0];
  EXPECT_EQ(s.row_text(24), std::string(77, ' ') + "END");
  EXPECT_EQ(s.attr_at(24, 79), 0xF1);  // blue (1) on bright white (15), all sixteen backgrounds
  EXPECT_FALSE(s.blinking);
  EXPECT_EQ(s.attr_at(0, 0), 0x04);  // red
  EXPECT_EQ(s.row, 0);
  EXPECT_EQ(s.column, 3);
}

TEST(CellScreen, ASizeIsAlwaysWithinTheBounds) {
  CellScreen cells({100000, -5});
  EXPECT_EQ(cells.size(), (CellSize{max_cell_size.columns, min_cell_size.rows}));
  EXPECT_THROW(cells.at(25, 0), std::out_of_range);
  EXPECT_THROW(cells.at(0, -1), std::out_of_range);
  cells.set_cursor(1000, 1000);
  EXPECT_EQ(cells.row(), 24);
  EXPECT_EQ(cells.column(), max_cell_size.columns - 1);
  cells.put('Z');
  EXPECT_EQ(cells.at(24, max_cell_size.columns - 1).ch, 'Z');
  cells.resize({90, 30}, true);  // the cursor comes onto the smaller screen
  EXPECT_EQ(cells.row(), 24);
  EXPECT_EQ(cells.column(), 89);
  EXPECT_LE(sizeof(Cell) * max_cell_size.columns * max_cell_size.rows, 1u << 20);
}

}  // namespace
}  // namespace volan
