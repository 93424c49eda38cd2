#include "console/console.h"

#include <gtest/gtest.h>

#include "console/testing/scripted.h"

namespace volan {
namespace {

// Runs a few console statements and returns what they left.
ScriptRun run(const Program& p, std::vector<std::string> lines = {}, ScriptOptions o = {}) {
  return run_script(p, std::move(lines), o);
}

TEST(Screen, ZonesTabAndSpc) {
  ScriptRun r = run([](Console& c) {
    c.print_items({num(0), comma, "black"});
    c.print_items({"A", comma, "B", comma, "C"});
    c.print_items({tab(20), "TITLE"});
    c.print_items({spc(20), "TITLE"});
    c.print_items({spc(80), "W"});                      // the whole width, not nothing
    c.print_items({"ABCDEFGHIJ", tab(5), "X"});         // past the column: next line
    c.print_items({tab(45), "Y"});                      // beyond the line: round again
    c.print_items({std::string(70, '7'), comma, "Z"});  // no zone left on the line
  });
  std::vector<std::string> expected = {
      " 0            black",
      "A             B             C",
      "                   TITLE",
      "                    TITLE",
      "",  // 80 blanks, trimmed
      "W",
      "ABCDEFGHIJ",
      "    X",
      std::string(44, ' ') + "Y",
      std::string(70, '7'),
      "Z",
  };
  EXPECT_EQ(r.rows(1, 11), expected);
}

TEST(Screen, WrapsAtTheLastColumnAndScrolls) {
  ScriptRun r = run([](Console& c) {
    c.print_items({std::string(80, 'A')});  // exactly one row: no empty row after it
    c.print_items({std::string(85, 'B')});
    c.print_items({"C"});
  });
  EXPECT_EQ(r.rows()[0], std::string(80, 'A'));
  EXPECT_EQ(r.rows()[1], std::string(80, 'B'));
  EXPECT_EQ(r.rows()[2], "BBBBB");
  EXPECT_EQ(r.rows()[3], "C");

  ScriptRun forty = run([](Console& c) {
    c.port_write(mode_control_port, 8);
    c.clear_screen();
    c.locate(1, 3);
    c.print_items({" Do you wish to do another pattern with"});  // 39 characters
  });
  EXPECT_EQ(forty.screen.width, 40);
  EXPECT_FALSE(forty.screen.blinking);
  EXPECT_EQ(forty.rows()[0], "   Do you wish to do another pattern wit");
  EXPECT_EQ(forty.rows()[1], "h");

  ScriptRun scrolled = run([](Console& c) {
    for (int i = 1; i <= 30; ++i) c.print_items({num(static_cast<float>(i))});
  });
  // Lines 7 to 30 are left, then the empty row the last line end opened.
  EXPECT_EQ(scrolled.rows()[0], " 7");
  EXPECT_EQ(scrolled.rows()[23], " 30");
  EXPECT_EQ(scrolled.rows()[24], "");
}

TEST(Screen, CarriageReturnEndsTheLine) {
  ScriptRun r = run([](Console& c) {
    c.print_items({"X", semi, " ", semi, "X", semi, chr(13), semi});
    c.print_items({"NEXT"});
    // A statement of its own: the character ends one line, the statement
    // another, as on the printer.
    c.print_items({chr(13)});
    c.print_items({"AFTER"});
  });
  EXPECT_EQ(r.rows(1, 5), (std::vector<std::string>{"X X", "NEXT", "", "", "AFTER"}));
}

TEST(Screen, LocateColoursAndClear) {
  ScriptRun r = run([](Console& c) {
    c.set_color(14, 1);
    c.clear_screen();
    c.locate(20, 2);
    c.print_items({"HI", semi});
    c.locate(3, 5, 0);
  });
  EXPECT_EQ(r.screen.char_at(19, 1), 'H');
  EXPECT_EQ(r.screen.attr_at(19, 1), 0x1E);
  EXPECT_EQ(r.screen.attr_at(0, 0), 0x1E);  // cleared in the current colours
  EXPECT_EQ(r.screen.row, 2);
  EXPECT_EQ(r.screen.column, 4);
  EXPECT_FALSE(r.screen.cursor_shown);
}

TEST(Printer, ItemsBytesAndColumns) {
  ScriptRun r = run([](Console& c) {
    c.printer_items({"   MATERIALS"});
    c.printer_items({"TAKEUP: ", num(10), "%"});
    c.printer_items({tab(10), "TOTAL ENDS= ", num(244)});
    c.printer_picture("######.#", 0.5f);
    // A backspace moves the print head back: the zone counts from there.
    c.printer_items({num(1), semi, chr(8), semi, num(0), semi, chr(8), semi, comma, "Z"});
    c.printer_items({chr(27), semi, "E", semi, chr(27), semi, "G", semi, "X", comma, "Y"});
    c.printer_items({""});
    c.printer_items({"ABCDEFGHIJKL", tab(3), "X"});
  });
  std::string expected =
      "   MATERIALS\r\n"
      "TAKEUP:  10 %\r\n"
      "         TOTAL ENDS=  244 \r\n"
      "     0.5\r\n"
      " 1 \b 0 \b          Z\r\n"
      "\x1b"
      "E\x1bGX             Y\r\n"  // escapes take no column
      "\r\n"
      "ABCDEFGHIJKL\r\n  X\r\n";
  EXPECT_EQ(r.printer, expected);
  EXPECT_EQ(r.rows()[0], "");  // nothing on the screen
}

TEST(Printer, FailureIsShownOnceAndTheProgramGoesOn) {
  ScriptOptions o;
  o.printer_fails = true;
  ScriptRun r = run(
      [](Console& c) {
        std::string s;
        c.printer_items({"ONE"});
        c.input_values("", true, {&s});
        c.printer_items({"TWO"});
        c.input_values("", true, {&s});
        c.print_items({"GOING ON"});
      },
      {"", ""}, o);
  EXPECT_EQ(r.rows()[0], "PRINTER NOT AVAILABLE: PRINTER NOT READY");
  EXPECT_EQ(r.rows()[1], "?");
  EXPECT_EQ(r.rows()[2], "?");
  EXPECT_EQ(r.rows()[3], "GOING ON");
}

// A printer that fails only as it is closed (a command that fails once its
// input ends) is reported where the program ends or switches: at a switch,
// which the next program's screen would hide, the program waits for Return.
TEST(Printer, AFailureAtTheCloseIsShownBeforeTheSwitchOrTheEnd) {
  ScriptOptions o;
  o.printer_close_error = "THE PRINTER COMMAND FAILED WITH STATUS 3";
  auto printing = [](Console& c) { c.printer_items({"ONE"}); };
  ScriptRun switched = run(
      [&](Console& c) {
        printing(c);
        c.switch_program("VOLAN");
      },
      {""}, o);
  EXPECT_TRUE(switched.switched_to("VOLAN"));
  EXPECT_EQ(switched.lines_read, 1u);
  ASSERT_EQ(switched.frames.size(), 2u);
  EXPECT_EQ(switched.frames[0].row_text(0),
            "PRINTER NOT AVAILABLE: THE PRINTER COMMAND FAILED WITH STATUS 3");
  EXPECT_EQ(switched.frames[0].row_text(1), "PRESS RETURN TO GO ON");

  ScriptRun ended = run(
      [&](Console& c) {
        printing(c);
        c.end_program();
      },
      {}, o);
  EXPECT_EQ(ended.exit.kind, ProgramExit::ended);
  EXPECT_EQ(ended.lines_read, 0u);
  EXPECT_EQ(ended.frames.back().row_text(0),
            "PRINTER NOT AVAILABLE: THE PRINTER COMMAND FAILED WITH STATUS 3");

  // Reported already, as a write failed: not again, and no wait.
  o.printer_fails = true;
  ScriptRun once = run(
      [&](Console& c) {
        printing(c);
        c.switch_program("VOLAN");
      },
      {}, o);
  EXPECT_TRUE(once.switched_to("VOLAN"));
  EXPECT_EQ(once.frames.back().row_text(0), "PRINTER NOT AVAILABLE: PRINTER NOT READY");
  EXPECT_EQ(once.frames.back().row_text(1), "");
}

// A question with the given targets, asked until answered.
struct Answers {
  float a = -1, b = -1;
  std::string text = "unset";
};

TEST(Input, NumberFieldsAndRepeatedQuestions) {
  struct Case {
    std::vector<std::string> typed;
    float a;
    size_t lines;
  } cases[] = {
      {{"3"}, 3, 1},        {{"3.0"}, 3, 1},   {{" 7 "}, 7, 1},      {{"2.5"}, 2.5f, 1},
      {{"abc", "4"}, 4, 2}, {{"", "5"}, 5, 2}, {{"1,2", "6"}, 6, 2}, {{"1e39", "-0"}, 0, 2},
  };
  for (const Case& c : cases) {
    Answers got;
    ScriptRun r = run([&](Console& con) { con.input_values("HOW MANY", true, {&got.a}); }, c.typed);
    EXPECT_EQ(got.a, c.a) << c.typed[0];
    EXPECT_EQ(r.lines_read, c.lines) << c.typed[0];
  }
}

TEST(Input, ScreenShowsPromptAnswerAndMessage) {
  Answers got;
  ScriptRun r = run(
      [&](Console& con) {
        con.input_values("TREADLE # 1  TO HARNESSES #'S", true, {&got.a, &got.b});
        con.input_values("", true, {&got.text});
      },
      {"1", "1,2", "  A, B  "});
  std::vector<std::string> expected = {
      "TREADLE # 1  TO HARNESSES #'S? 1",
      "PLEASE TYPE 2 VALUES SEPARATED BY COMMAS",
      "TREADLE # 1  TO HARNESSES #'S? 1,2",
      "?   A, B",
  };
  EXPECT_EQ(r.rows(1, 4), expected);
  EXPECT_EQ(got.a, 1);
  EXPECT_EQ(got.b, 2);
  EXPECT_EQ(got.text, "A, B");
  EXPECT_EQ(r.screen.row, 4);
}

// A screen laid out with locate keeps old text on its rows; a refusal
// message blanks the rest of its row, so it reads on its own.
TEST(Input, AMessageOverOldTextStandsAlone) {
  float n = 0;
  ScriptRun r = run(
      [&](Console& con) {
        con.locate(2, 1);
        con.print_items({" Pattern color? (number)? 4"});
        con.locate(1, 1);
        con.input_values("ROW", true, {&n});
      },
      {"X", "3"});
  EXPECT_EQ(r.rows()[0], "ROW? X");
  EXPECT_EQ(r.rows()[1], "PLEASE TYPE A NUMBER");
  EXPECT_EQ(r.rows()[2], "ROW? 3");
  EXPECT_EQ(n, 3);
}

TEST(Input, BackspaceEditsOnTheScreenAndALongerLineIsRefusedWhole) {
  std::string text;
  ScriptRun r =
      run([&](Console& con) { con.input_values("NAME", true, {&text}); }, {std::string("ABX\bC")});
  EXPECT_EQ(text, "ABC");
  EXPECT_EQ(r.rows()[0], "NAME? ABC");

  // 255 characters are a line; one more is not, and nothing of it is
  // taken: the question is asked again.
  ScriptRun full =
      run([&](Console& con) { con.input_values("", false, {&text}); }, {std::string(255, 'Q')});
  EXPECT_EQ(text, std::string(255, 'Q'));
  EXPECT_EQ(full.lines_read, 1u);
  ScriptRun longer = run([&](Console& con) { con.input_values("NAME", true, {&text}); },
                         {std::string(300, 'Q'), "SHORT"});
  EXPECT_EQ(text, "SHORT");
  EXPECT_EQ(longer.lines_read, 2u);
  ASSERT_EQ(longer.frames.size(), 2u);
  std::vector<std::string> asked_again = rows_of(longer.frames[1]);
  EXPECT_EQ(asked_again[4], "A LINE HOLDS AT MOST 255 CHARACTERS");
  EXPECT_EQ(asked_again[5], "NAME?");
}

TEST(Input, CapsLockTypesCapitals) {
  std::string text;
  ScriptOptions o;
  o.keyboard_status = caps_lock_bit;
  ScriptRun r = run([&](Console& con) { con.input_values("", true, {&text}); }, {"abcba x1"}, o);
  EXPECT_EQ(text, "ABCBA X1");
  EXPECT_EQ(r.rows()[0], "? ABCBA X1");

  // The designer switches it on through the keyboard status byte.
  ScriptRun on = run(
      [&](Console& con) {
        std::uint8_t status = con.peek_byte(keyboard_status_segment, keyboard_status_offset);
        con.poke_byte(keyboard_status_segment, keyboard_status_offset, status | caps_lock_bit);
        con.input_values("", true, {&text});
      },
      {"abc"});
  EXPECT_EQ(text, "ABC");
  EXPECT_EQ(on.keyboard_status, caps_lock_bit);
}

TEST(Input, ClosedInputEndsTheProgramQuietly) {
  float x = 0;
  ScriptRun r = run(
      [&](Console& con) {
        con.input_values("ONE", true, {&x});
        con.input_values("TWO", true, {&x});
        con.print_items({"NEVER"});
      },
      {"1"});
  EXPECT_EQ(r.exit.kind, ProgramExit::input_closed);
  EXPECT_EQ(r.rows()[2], "");
}

// Keys a program waits for one at a time, mixed with typed lines: each key
// comes as scripted, a typed line in between is read as a line (the keys
// that type nothing in a line left out), and the screen is shown before
// each key.
TEST(Keys, ComeOneAtATimeAmongTypedLines) {
  std::vector<Key> got;
  float x = 0;
  std::string text;
  ScriptRun r = run_keys(
      [&](Console& con) {
        con.print_items({"A", semi});
        got.push_back(con.read_key());
        con.print_items({"B", semi});
        got.push_back(con.read_key());
        con.input_values("N", true, {&x});
        got.push_back(con.read_key());
        got.push_back(con.read_key());
        got.push_back(con.read_key());
        con.input_values("T", true, {&text});
        con.end_program();
      },
      {key(Key::up), mouse_press(3, 41, Key::Mouse::right), key(Key::page_down), "12",
       function_key(10), wheel_down(25, 1), key(Key::character), key(Key::tab), "ab"});
  std::vector<Key> expected = {
      {Key::up},
      {.kind = Key::mouse, .button = Key::Mouse::right, .row = 3, .column = 41},
      {Key::function, 0, 10},
      {.kind = Key::mouse, .button = Key::Mouse::wheel_down, .row = 25, .column = 1},
      {Key::character, 0},
  };
  EXPECT_EQ(got, expected);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(r.exit.kind, ProgramExit::ended);
  EXPECT_EQ(r.lines_read, 2u);
  EXPECT_EQ(r.keys_read, 7u);
  // A frame for each key waited for (PageDown and Tab in a line too), for
  // each line, and at the end.
  ASSERT_EQ(r.frames.size(), 10u);
  EXPECT_EQ(r.frames[0].row_text(0), "A");
  EXPECT_EQ(r.frames[1].row_text(0), "AB");
  EXPECT_EQ(r.frames[2].row_text(0), "ABN?");  // trailing blanks dropped
  EXPECT_EQ(r.frames[3].row_text(0), "ABN?");
  EXPECT_EQ(r.frames[4].row_text(0), "ABN? 12");
  EXPECT_EQ(r.rows(1, 2), (std::vector<std::string>{"ABN? 12", "T? ab"}));
}

TEST(Keys, CapsLockAndTheWaysOut) {
  ScriptOptions caps;
  caps.keyboard_status = caps_lock_bit;
  Key got{};
  run_keys([&](Console& con) { got = con.read_key(); }, {key('q')}, caps);
  EXPECT_EQ(got, key('Q'));

  struct {
    Script steps;
    ProgramExit::Kind exit;
  } cases[] = {
      {{}, ProgramExit::input_closed},
      {{key(Key::ctrl_d)}, ProgramExit::input_closed},
      {{key(Key::interrupt)}, ProgramExit::interrupted},
      {{key(Key::suspend), key(Key::interrupt)}, ProgramExit::interrupted},  // Ctrl-Z and on
  };
  for (const auto& c : cases) {
    bool after = false;
    ScriptRun r = run_keys(
        [&](Console& con) {
          con.read_key();
          after = true;
        },
        c.steps);
    EXPECT_EQ(r.exit.kind, c.exit);
    EXPECT_FALSE(after);
  }
}

// What the printer statements gathered goes out before the wait, so a
// failure is on the screen the weaver sees while the program waits.
TEST(Keys, ThePrinterIsSentBeforeTheWait) {
  ScriptOptions o;
  o.printer_fails = true;
  ScriptRun r = run_keys(
      [](Console& con) {
        con.printer_items({"DRAFT"});
        con.read_key();
      },
      {key(Key::escape)}, o);
  ASSERT_FALSE(r.frames.empty());
  EXPECT_EQ(r.frames[0].row_text(0), "PRINTER NOT AVAILABLE: PRINTER NOT READY");
}

TEST(Memory, ColourTextMemoryAndDisplayPort) {
  ScriptRun r = run([](Console& con) {
    con.poke_byte(color_memory_segment, 0, full_block);
    con.poke_byte(color_memory_segment, 1, 0x1E);
    con.poke_byte(color_memory_segment, 20000, 1);  // beyond the memory: nothing
    con.port_write(mode_control_port, 0x29);
    con.locate(2, 1);
    con.print_items({num(con.peek_byte(color_memory_segment, 1))});
  });
  EXPECT_EQ(r.screen.char_at(0, 0), full_block);
  EXPECT_EQ(r.screen.width, 80);
  EXPECT_TRUE(r.screen.blinking);
  EXPECT_EQ(r.rows()[1], " 30");
}

TEST(Switching, RecordedNotPerformed) {
  ScriptRun r = run([](Console& con) { con.switch_program("TARKE"); });
  EXPECT_TRUE(r.switched_to("TARKE"));
  ScriptRun missing = run([](Console& con) { con.switch_program("NOSUCH"); }, {""},
                          ScriptOptions{.missing_programs = {"NOSUCH"}});
  EXPECT_TRUE(missing.switched_to("VOLAN"));
  EXPECT_EQ(missing.rows()[0], "THE PROGRAM NOSUCH IS NOT INSTALLED. PRESS RETURN FOR THE MENU");
  ScriptRun ended = run([](Console& con) { con.end_program(); });
  EXPECT_EQ(ended.exit.kind, ProgramExit::ended);
}

}  // namespace
}  // namespace volan
