// Keys in a real terminal: a program that waits for keys gets the cursor
// keys, the function keys and mouse presses, and the terminal reports the
// mouse only while it waits: every way out turns the reports off again.
// The program is KEYTEST (tests/keys_probe.cpp), which shows each key.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/tmux_terminal.h"

namespace {

using namespace volan::test_support;

std::string probe(const std::string& name) {
  return shell_quoted(std::string(VOLAN_PROBE_DIR) + "/" + name);
}

// Whether the terminal reports presses in the SGR form, as tmux keeps it for
// the pane: "on", "off", or the flags in between.
std::string mouse(Terminal& t) {
  std::string flags = t.display("#{mouse_standard_flag}#{mouse_sgr_flag}");
  return flags == "11" ? "on" : flags == "00" ? "off" : flags;
}

// Waits until the mouse is as wanted; what it is then.
std::string mouse_becomes(Terminal& t, const std::string& wanted) {
  std::string now;
  for (int waited = 0; waited < 5000; waited += 20) {
    if ((now = mouse(t)) == wanted) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return now;
}

TEST(EndToEndKeys, KeysAndTheMouseWhileWaitingForKeys) {
  Terminal t(probe("KEYTEST"));
  ASSERT_TRUE(t.shows("WAITING FOR KEYS")) << t.screen();
  EXPECT_EQ(mouse_becomes(t, "on"), "on");
  struct {
    std::string keys;  // for tmux send-keys, or "" for `bytes`
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"Up", "", "KEY 1: UP"},
      {"BTab", "", "KEY 2: SHIFT-TAB"},
      {"PPage", "", "KEY 3: PAGE UP"},  // the program's, not paging back
      {"F10", "", "KEY 4: F10"},
      {"Home", "", "KEY 5: HOME"},
      {"DC", "", "KEY 6: DELETE"},
      {"Escape", "", "KEY 7: ESCAPE"},
      {"", "\x1b[<0;12;5M\x1b[<0;12;5m", "KEY 8: MOUSE LEFT 5,12"},
      {"", "\x1b[<65;80;25M", "KEY 9: MOUSE WHEEL DOWN 25,80"},
      {"", "\xc3\xa9", "KEY 10: CHARACTER \xc3\xa9"},
  };
  for (const auto& c : cases) {
    if (c.keys.empty())
      t.type_bytes(c.bytes);
    else
      t.keys(c.keys);
    EXPECT_TRUE(t.shows(c.shown)) << c.shown << "\n" << t.screen();
  }
  // A line in between: no mouse while it is typed, and on again after it.
  t.keys("l");
  ASSERT_TRUE(t.shows("LINE?")) << t.screen();
  EXPECT_EQ(mouse_becomes(t, "off"), "off");
  t.keys("a b Enter");
  ASSERT_TRUE(t.shows("LINE WAS ab")) << t.screen();
  EXPECT_EQ(mouse_becomes(t, "on"), "on");
  // In 40 columns a display cell is two terminal columns.
  t.keys("w");
  ASSERT_TRUE(t.shows("F O R T Y")) << t.screen();
  t.type_bytes("\x1b[<0;21;4M");
  EXPECT_TRUE(t.shows("M O U S E   L E F T   4 , 1 1")) << t.screen();
  t.keys("q");
  EXPECT_EQ(t.status(), 0);
  EXPECT_EQ(mouse_becomes(t, "off"), "off");
  EXPECT_TRUE(t.restored());
}

// The end, Ctrl-C, the ending signals, a fault: each one while the program
// waits for a key leaves the terminal with the mouse off and restored.
TEST(EndToEndKeys, EveryWayOutTurnsTheMouseOff) {
  struct {
    const char* key;     // pressed, or null
    const char* signal;  // sent instead
    int status;
  } cases[] = {
      {"q", nullptr, 0},      {"C-c", nullptr, 130}, {"C-d", nullptr, 0},
      {nullptr, "TERM", 143}, {nullptr, "HUP", 129}, {nullptr, "SEGV", 139},
  };
  for (const auto& c : cases) {
    std::string what = c.key ? c.key : c.signal;
    Terminal t(probe("KEYTEST"));
    ASSERT_TRUE(t.shows("WAITING FOR KEYS")) << what << "\n" << t.screen();
    ASSERT_EQ(mouse_becomes(t, "on"), "on") << what;
    if (c.key)
      t.keys(c.key);
    else
      t.signal(c.signal);
    EXPECT_EQ(t.status(), c.status) << what;
    EXPECT_EQ(mouse_becomes(t, "off"), "off") << what;
    EXPECT_TRUE(t.restored()) << what;
  }
}

// A switch: the next program, which asks for lines, has the mouse off, and
// the bytes typed ahead after the key that switched (an arrow, a mouse
// report, then a line) reach it as typed: the arrow and the press type
// nothing in its line.
TEST(EndToEndKeys, ASwitchTurnsTheMouseOffAndHandsTheKeysOn) {
  Terminal t(probe("KEYTEST"));
  ASSERT_TRUE(t.shows("WAITING FOR KEYS")) << t.screen();
  ASSERT_EQ(mouse_becomes(t, "on"), "on");
  t.type_bytes("s\x1b[A\x1b[<0;3;4Mab\r");
  ASSERT_TRUE(t.shows("TYPED WAS ab")) << t.screen();
  EXPECT_EQ(mouse_becomes(t, "off"), "off");
  t.keys("Enter");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
}

// Ctrl-Z gives the shell a terminal without mouse reports; fg, with the
// program still waiting for a key, turns them on again.
TEST(EndToEndKeys, CtrlZTurnsTheMouseOffUntilFg) {
  Terminal t("bash --norc --noprofile -i");
  t.keys(probe("KEYTEST") + " Enter");
  ASSERT_TRUE(t.shows("WAITING FOR KEYS")) << t.screen();
  ASSERT_EQ(mouse_becomes(t, "on"), "on");
  t.keys("C-z");
  ASSERT_TRUE(t.shows("Stopped")) << t.screen();
  EXPECT_EQ(mouse_becomes(t, "off"), "off");
  t.keys("fg Enter");
  ASSERT_TRUE(t.shows("WAITING FOR KEYS")) << t.screen();
  EXPECT_EQ(mouse_becomes(t, "on"), "on");
  t.keys("Down");
  EXPECT_TRUE(t.shows("KEY 1: DOWN")) << t.screen();
  t.keys("q");
  EXPECT_EQ(mouse_becomes(t, "off"), "off");
  t.keys("exit Enter");
  EXPECT_EQ(t.status(), 0);
}

}  // namespace

// The cell screen takes the whole terminal, in 24-bit colour where the
// terminal says it takes it, and is drawn again at each new size; a
// terminal smaller than 80 x 25 is asked to be made larger. Back on the
// text screen, and at a switch, the terminal shows the text screen alone.
TEST(EndToEndKeys, TheCellScreenFillsTheTerminalAndFollowsItsSize) {
  Terminal t(probe("KEYTEST"), 120, 40, "TERM=xterm-256color COLORTERM=truecolor");
  ASSERT_TRUE(t.shows("WAITING FOR KEYS")) << t.screen();
  t.keys("c");
  ASSERT_TRUE(t.shows("CELLS 120 X 40")) << t.screen();
  EXPECT_EQ(t.row(1), "CELLS 120 X 40" + std::string(105, ' ') + "#");
  std::string last = "#" + std::string(58, ' ') + "120 X 40" + std::string(52, ' ') + "#";
  EXPECT_EQ(t.row_becomes(40, last), last);
  // The first row's natural on navy, the corner's black on olive, as sent.
  std::string styled = t.styled_row(1);
  EXPECT_NE(styled.find("38;2;240;230;200"), std::string::npos) << styled;
  EXPECT_NE(styled.find("48;2;0;0;128"), std::string::npos) << styled;
  EXPECT_NE(styled.find("48;2;128;128;0"), std::string::npos) << styled;

  t.resize(150, 45);
  ASSERT_TRUE(t.shows("CELLS 150 X 45")) << t.screen();
  last = "#" + std::string(73, ' ') + "150 X 45" + std::string(67, ' ') + "#";
  EXPECT_EQ(t.row_becomes(45, last), last);
  EXPECT_TRUE(t.shows("KEY 2: RESIZE")) << t.screen();
  t.resize(70, 20);
  ASSERT_TRUE(t.shows("PLEASE MAKE THE TERMINAL AT LEAST 80 COLUMNS BY 25 ROWS.")) << t.screen();
  t.resize(90, 30);
  ASSERT_TRUE(t.shows("CELLS 90 X 30")) << t.screen();
  EXPECT_EQ(t.screen().find("PLEASE MAKE"), std::string::npos) << t.screen();

  // The text screen as it was when C was pressed (the key after it was
  // shown on the cell screen).
  t.keys("t");
  ASSERT_TRUE(t.shows("KEY 1: CHARACTER c")) << t.screen();
  EXPECT_EQ(t.row(1), "WAITING FOR KEYS");
  EXPECT_EQ(t.screen().find("CELLS"), std::string::npos) << t.screen();
  t.keys("c");
  ASSERT_TRUE(t.shows("CELLS 90 X 30")) << t.screen();
  t.keys("s");
  ASSERT_TRUE(t.shows("TYPED?")) << t.screen();
  EXPECT_EQ(t.screen().find("CELLS"), std::string::npos) << t.screen();
  EXPECT_EQ(t.screen().find("#"), std::string::npos) << t.screen();
}
