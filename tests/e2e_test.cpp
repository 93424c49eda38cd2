// The suite in a real terminal: the menu, editing, switching, paging back,
// resizing and plain text where no terminal is drawn on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/blend_files.h"
#include "tests/tmux_terminal.h"

namespace {

using namespace volan::test_support;

TEST(EndToEnd, MenuShowsAndTwelveEndsWithTheTerminalRestored) {
  Terminal t(menu_program());
  ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER?")) << t.screen();
  EXPECT_EQ(t.row(1), "                   WEAVING MENU");
  EXPECT_EQ(t.row(2), "                   ~~~~~~~~~~~~");
  EXPECT_EQ(t.row(5), "1. MATERIALS COST ESTIMATING-----SCREEN ONLY");
  EXPECT_EQ(t.row(16), "12. EXIT TO MAIN MENU AND DOS");
  t.keys("1 2 Enter");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
  // The last screen stays readable, all of it, with the shell below its text.
  EXPECT_NE(t.screen().find("ENTER YOUR SELECTED NUMBER? 12"), std::string::npos) << t.screen();
  EXPECT_EQ(t.row(1), "                   WEAVING MENU");
}

TEST(EndToEnd, EditingAndAskingAgain) {
  Terminal t(menu_program());
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("a b c Left BSpace Enter");
  ASSERT_TRUE(t.shows("PLEASE TYPE A NUMBER")) << t.screen();
  EXPECT_EQ(t.row(20), "ENTER YOUR SELECTED NUMBER? ab");
  t.keys("C-d");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
}

TEST(EndToEnd, EndOfInputEndsQuietly) {
  Terminal t(menu_program());
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("C-d");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
}

// The menu alone in a folder of its own: every other program is absent.
TEST(EndToEnd, SwitchToAnAbsentProgramComesBackToTheMenu) {
  std::string alone = ::testing::TempDir() + "volan-alone-XXXXXX";
  ASSERT_NE(mkdtemp(alone.data()), nullptr);
  std::filesystem::copy_file(bin_dir() + "/VOLAN", alone + "/VOLAN");
  Terminal t(shell_quoted(alone + "/VOLAN"));
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("1 1 Enter");
  ASSERT_TRUE(t.shows("BLENDER IS NOT INSTALLED")) << t.screen();
  t.keys("Enter");
  // The menu again, in a new process that took over the screen.
  for (int i = 0; i < 250 && t.screen().find("BLENDER IS NOT") != std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(t.screen().find("BLENDER IS NOT"), std::string::npos) << t.screen();
  EXPECT_EQ(t.row(20), "ENTER YOUR SELECTED NUMBER?");
  t.keys("1 2 Enter");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
  std::filesystem::remove_all(alone);
}

// A draft from another weaving program, opened from the menu: its cloth on
// the screen, a move, and back to the menu.
TEST(EndToEnd, DrawdownOfAWifFromTheMenu) {
  Terminal t(menu_program());
  std::ofstream(t.dir() + "/ROSE.WIF", std::ios::binary)
      << "[WIF]\r\nVersion=1.1\r\nDate=April 20, 1997\r\nDevelopers=wif@mhsoft.com\r\n"
         "Source Program=Other\r\n[CONTENTS]\r\nWEAVING=true\r\nWARP=true\r\nWEFT=true\r\n"
         "THREADING=true\r\nTIEUP=true\r\nTREADLING=true\r\n"
         "[WEAVING]\r\nShafts=2\r\nTreadles=2\r\nRising Shed=true\r\n"
         "[WARP]\r\nThreads=100\r\n[WEFT]\r\nThreads=2\r\n[THREADING]\r\n1=1\r\n2=2\r\n"
         "[TIEUP]\r\n1=1\r\n2=2\r\n[TREADLING]\r\n1=1\r\n2=2\r\n";
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("5 Enter");
  ASSERT_TRUE(t.shows("WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT?")) << t.screen();
  t.keys("ROSE.WIF Enter");
  ASSERT_TRUE(t.shows("H OR F1: KEYS")) << t.screen();
  // The ruler over the threading and the tie-up; the frame with the arrows
  // over the cursor's thread and treadle; two harness rows of threading,
  // numbered, threads 1 and 2 on them, the tie-up at the right; the frame,
  // then the drawdown in half blocks, picks 1 and 2 in one row.
  const std::string dot = "\u00b7", block = "\u2588", half = "\u2580";
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  EXPECT_EQ(t.row(1), "           10        20        30        40        50        60     12")
      << t.screen();
  // The warp colours, each thread bearing its colour's number: the file
  // gives none, so every thread is the white the reader gives, colour 1.
  EXPECT_EQ(t.row(2), "   " + std::string(64, '1')) << t.screen();
  EXPECT_EQ(t.row(3), "   \u25bc" + std::string(64, ' ') + "\u25bc") << t.screen();
  EXPECT_EQ(t.row(4), " 2 " + dot + block + repeat(dot, 62) + " " + dot + block) << t.screen();
  EXPECT_EQ(t.row(5), " 1 " + block + repeat(dot, 63) + "\u25c4" + block + dot + "\u25c4")
      << t.screen();
  // The cloth, the pick's mark in the frame, the treadling, the mark, the
  // weft, the numbers of its two picks' colour (the reader's blue, colour 2).
  EXPECT_EQ(t.row(7), "   " + repeat(half, 69) + "22") << t.screen();
  EXPECT_EQ(t.row(22), "THREAD 1 OF 100  PICK 1 OF 2  HARNESS 1 OF 2  TREADLE 1 OF 2");
  std::string cloth = t.styled_row(7);
  // Thread 3 onto harness 1: pick 1 raises it, and the cloth shows it.
  t.keys("Right Right Space");
  ASSERT_TRUE(t.shows("THREAD 3 OF 100")) << t.screen();
  ASSERT_TRUE(t.shows("NOT SAVED")) << t.screen();
  EXPECT_EQ(t.row(5),
            " 1 " + block + dot + block + repeat(dot, 61) + "\u25c4" + block + dot + "\u25c4")
      << t.screen();
  EXPECT_NE(t.styled_row(7), cloth);
  t.keys("s");
  ASSERT_TRUE(t.shows("WIF FILE TO SAVE AS (RETURN: THE SAME)?")) << t.screen();
  t.keys("Enter");
  ASSERT_TRUE(t.shows("SAVED AS ROSE.WIF")) << t.screen();
  std::ifstream saved(t.dir() + "/ROSE.WIF");
  std::string text((std::istreambuf_iterator<char>(saved)), {});
  EXPECT_NE(text.find("\r\n3=1\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Source Program=DALWICK"), std::string::npos) << text;
  quit_editor_and_suite(t);
}

// A draft of two threads and two picks in a terminal of 80 x 25 and then of
// 160 x 50: its tie-up and treadling stand just right of its last thread and
// the frame closes under its picks, in the same cells at either size.
TEST(EndToEnd, ASmallDraftsGridsStandBesideItAtAnySize) {
  Terminal t(program("DALWICK"), 80, 25, "TERM=xterm-256color COLORTERM=truecolor");
  ASSERT_NO_FATAL_FAILURE(type_two_by_two_draft(t));
  const std::string dot = "\u00b7", block = "\u2588", half = "\u2580", left = "\u25c4";
  // The ruler's treadle digits, the warp colours (blanks), the frame with
  // the arrows over thread 1 and treadle 1, harnesses 2 and 1 (thread 1 on
  // harness 1, treadle 1 tied to it), the frame, picks 1 and 2 in one row
  // (the cloth, the marks of pick 1, the treadles, the weft), the frame.
  const std::vector<std::string> grids = {
      "      12",
      "",
      "   \u25bc  \u25bc",
      " 2 " + dot + block + " " + dot + block,
      " 1 " + block + dot + left + block + dot + left,
      "",
      "   " + half + half + half + half + half + half + half,
      "",
  };
  for (auto [columns, rows] : {std::pair{80, 25}, std::pair{160, 50}}) {
    std::string where = std::to_string(columns) + " x " + std::to_string(rows);
    if (columns != 80) t.resize(columns, rows);
    std::string status = "THREAD 1 OF 2  PICK 1 OF 2  HARNESS 1 OF 2  TREADLE 1 OF 2";
    ASSERT_EQ(t.row_becomes(rows - 3, status), status) << where << "\n" << t.screen();
    for (std::size_t r = 0; r < grids.size(); ++r)
      EXPECT_EQ(t.row(static_cast<int>(r) + 1), grids[r]) << where << "\n" << t.screen();
    // The frame under the threading in its grey; nothing down to the
    // status row.
    EXPECT_NE(t.styled_row(6).find("48;2;128;128;128"), std::string::npos) << t.styled_row(6);
    for (int r = 9; r < rows - 3; ++r) EXPECT_EQ(t.row(r), "") << where << ", row " << r;
  }
  t.keys("C-d");
  EXPECT_EQ(t.status(), 0);
}

// A striped draft in a real terminal: each warp thread bears its colour's
// number, each row of the weft colours the numbers of its two picks; the
// digit typed on a pick gives it the colour shown with that number; the same
// cells at 160 x 50.
TEST(EndToEnd, TheYarnsBearTheirColoursNumbers) {
  Terminal t(program("DALWICK"), 80, 25, "TERM=xterm-256color COLORTERM=truecolor");
  std::ofstream(t.dir() + "/STRIPES.WIF", std::ios::binary)
      << "[WIF]\nVersion=1.1\nDate=April 20, 1997\nDevelopers=wif@mhsoft.com\n"
         "[CONTENTS]\nCOLOR PALETTE=true\nCOLOR TABLE=true\nWEAVING=true\nWARP=true\n"
         "WEFT=true\nTHREADING=true\nTIEUP=true\nTREADLING=true\nWARP COLORS=true\n"
         "WEFT COLORS=true\n[COLOR PALETTE]\nRange=0,255\nEntries=3\n"
         "[COLOR TABLE]\n1=0,0,128\n2=240,234,214\n3=183,65,14\n"
         "[WEAVING]\nShafts=2\nTreadles=2\nRising Shed=true\n"
         "[WARP]\nThreads=6\nColor=1\n[WEFT]\nThreads=5\nColor=2\n"
         "[WARP COLORS]\n3=2\n4=2\n[WEFT COLORS]\n2=3\n4=1\n"
         "[THREADING]\n1=1\n2=2\n3=1\n4=2\n5=1\n6=2\n[TIEUP]\n1=1\n2=2\n"
         "[TREADLING]\n1=1\n2=2\n3=1\n4=2\n5=1\n";
  ASSERT_TRUE(t.shows("WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT?")) << t.screen();
  t.keys("STRIPES.WIF Enter");
  ASSERT_TRUE(t.shows("H OR F1: KEYS")) << t.screen();
  // Navy 1, natural 2 in the warp; the weft natural, rust (3), natural,
  // navy, natural: its numbers after the weft colours in column 14.
  auto weft_numbers = [&](int row) {
    std::string text = t.row(row);
    std::size_t at = text.rfind("\u2580");  // the weft colours' half block
    return at == std::string::npos ? text : text.substr(at + 3);
  };
  ASSERT_EQ(t.row_becomes(2, "   112211"), "   112211") << t.screen();
  EXPECT_EQ(weft_numbers(7), "23") << t.screen();
  EXPECT_EQ(weft_numbers(8), "21") << t.screen();
  EXPECT_EQ(weft_numbers(9), "2") << t.screen();
  // White on navy, black on natural, as the terminal was sent them.
  std::string warp = t.styled_row(2);
  EXPECT_NE(warp.find("38;2;255;255;255"), std::string::npos) << warp;
  EXPECT_NE(warp.find("48;2;0;0;128"), std::string::npos) << warp;
  EXPECT_NE(warp.find("48;2;240;234;214"), std::string::npos) << warp;
  // In the weft colours, on pick 5: 3 gives it the rust shown as 3.
  t.keys("Tab Tab Tab Tab Down Down Down Down 3");
  ASSERT_TRUE(t.shows("NOT SAVED")) << t.screen();
  std::string status = "THREAD 1 OF 6  PICK 5 OF 5  HARNESS 1 OF 2  TREADLE 1 OF 2";
  ASSERT_EQ(t.row_becomes(22, status), status) << t.screen();
  EXPECT_EQ(weft_numbers(9), "3") << t.screen();
  EXPECT_NE(t.styled_row(9).find("48;2;183;65;14"), std::string::npos) << t.styled_row(9);
  t.resize(160, 50);
  ASSERT_EQ(t.row_becomes(47, status), status) << t.screen();
  EXPECT_EQ(t.row(2), "   112211") << t.screen();
  EXPECT_EQ(weft_numbers(7), "23") << t.screen();
  EXPECT_EQ(weft_numbers(9), "3") << t.screen();
  t.keys("C-d");
  EXPECT_EQ(t.status(), 0);
}

// Menu choice 11: a twill and a plain weave blended across the warp, the
// blend seen in the draft editor, and back to the menu.
TEST(EndToEnd, ABlendFromTheMenu) {
  Terminal t(menu_program());
  std::ofstream(t.dir() + "/twill.wif", std::ios::binary) << twill_wif();
  std::ofstream(t.dir() + "/plain.wif", std::ios::binary) << plain_wif();
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("1 1 Enter");
  ASSERT_TRUE(t.shows("FIRST DRAFT (FILE), OR RETURN FOR THE MENU?")) << t.screen();
  t.keys("twill.wif Enter");
  ASSERT_TRUE(t.shows("SECOND DRAFT (FILE), OR RETURN FOR ANOTHER FIRST DRAFT?")) << t.screen();
  t.keys("plain.wif Enter");
  ASSERT_TRUE(t.shows("DOWN THE WEFT (2), RETURN: OTHER DRAFTS?")) << t.screen();
  t.keys("1 Enter");
  ASSERT_TRUE(t.shows("NUMBER OF STEPS (1 TO 20, RETURN: OTHER DRAFTS)?")) << t.screen();
  t.keys("2 Enter");
  ASSERT_TRUE(t.shows("THREADS IN EACH STEP?")) << t.screen();
  t.keys("Enter");
  ASSERT_TRUE(t.shows("THE BLEND NEEDS 6 HARNESSES AND 4 TREADLES")) << t.screen();
  ASSERT_TRUE(t.shows("HARNESSES ON YOUR LOOM (RETURN: ANY)?")) << t.screen();
  t.keys("8 Enter");
  ASSERT_TRUE(t.shows("TREADLES ON YOUR LOOM (RETURN: ANY)?")) << t.screen();
  t.keys("Enter");
  ASSERT_TRUE(t.shows("PRESS RETURN TO OPEN THE BLEND")) << t.screen();
  t.keys("Enter");
  ASSERT_TRUE(t.shows("H OR F1: KEYS")) << t.screen();
  EXPECT_EQ(t.row(22).substr(0, 59), "THREAD 1 OF 12  PICK 1 OF 4  HARNESS 1 OF 6  TREADLE 1 OF 4");
  quit_editor_and_suite(t, true);
}

// A weaver who opened the blender or the drawdown program with no draft to
// hand gets back to the menu from the first question, and the menu takes
// its choices again.
TEST(EndToEnd, TheFirstQuestionsLeadBackToTheMenu) {
  Terminal t(menu_program());
  const std::string title = "                   WEAVING MENU";
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("1 1 Enter");
  ASSERT_TRUE(t.shows("FIRST DRAFT (FILE), OR RETURN FOR THE MENU?")) << t.screen();
  t.keys("Enter");
  ASSERT_EQ(t.row_becomes(1, title), title) << t.screen();
  ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER?")) << t.screen();
  t.keys("5 Enter");
  ASSERT_TRUE(t.shows("AND Q RETURNS TO THE MENU.")) << t.screen();
  t.keys("q Enter");
  ASSERT_EQ(t.row_becomes(1, title), title) << t.screen();
  ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER?")) << t.screen();
  t.keys("1 2 Enter");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
}

// A printer that cannot be reached, with a reason longer than a row: the
// editor shows it whole on rows 24 and 25, the draft and the status rows
// where they were.
TEST(EndToEnd, DrawdownShowsALongPrinterFailureWhole) {
  const std::string printer = "no-such-folder/for-the-printer/output.prn";
  Terminal t(program("DALWICK"), 80, 25, "VOLAN_PRINTER=" + printer);
  ASSERT_NO_FATAL_FAILURE(type_two_by_two_draft(t));
  t.keys("P");
  ASSERT_TRUE(t.shows("DIRECTORY")) << t.screen();
  EXPECT_EQ(t.row(22), "THREAD 1 OF 2  PICK 1 OF 2  HARNESS 1 OF 2  TREADLE 1 OF 2") << t.screen();
  EXPECT_EQ(t.row(23), "LONGEST FLOAT: FACE WARP 1, WEFT 1; BACK WARP 1, WEFT 1 (LIMIT 7)")
      << t.screen();
  EXPECT_EQ(t.row(24) + t.row(25),
            "PRINTER NOT AVAILABLE: CANNOT OPEN " + printer + ": NO SUCH FILE OR DIRECTORY")
      << t.screen();
  t.keys("C-d");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
}

// The editor hides the terminal's cursor while it waits for a key; the
// shell shows it while the editor is stopped, and fg hides it again.
TEST(EndToEnd, TheEditorsCursorStaysHiddenAfterCtrlZAndFg) {
  Terminal t("bash --norc --noprofile -i");
  t.keys(program("DALWICK") + " Enter");
  ASSERT_NO_FATAL_FAILURE(type_two_by_two_draft(t));
  auto cursor_becomes = [&](const std::string& wanted) {
    std::string now;
    for (int waited = 0; waited < 5000 && (now = t.display("#{cursor_flag}")) != wanted;
         waited += 20)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return now;
  };
  EXPECT_EQ(cursor_becomes("0"), "0");
  t.keys("C-z");
  ASSERT_TRUE(t.shows("Stopped")) << t.screen();
  EXPECT_EQ(cursor_becomes("1"), "1");
  t.keys("fg Enter");
  ASSERT_TRUE(t.shows("H OR F1: KEYS")) << t.screen();
  t.keys("Right");
  ASSERT_TRUE(t.shows("THREAD 2 OF 2")) << t.screen();
  EXPECT_EQ(cursor_becomes("0"), "0");
  t.keys("C-d");
  t.keys("exit Enter");
  EXPECT_EQ(t.status(), 0);
}

// The drawdown program chosen in the menu starts without SQLite, which only
// the place kept at the loom needs; A there loads it and keeps the place.
TEST(EndToEnd, TheDrawdownProgramLoadsSqliteOnlyAtTheLoom) {
  Terminal t(menu_program(), 80, 25, "XDG_STATE_HOME=\\$PWD/state");
  ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER?")) << t.screen();
  t.keys("5 Enter");
  ASSERT_NO_FATAL_FAILURE(type_two_by_two_draft(t));
  std::string maps = t.program_maps();
  ASSERT_NE(maps.find("/DALWICK"), std::string::npos) << maps;
  EXPECT_EQ(maps.find("libsqlite3"), std::string::npos) << maps;
  t.keys("A");
  ASSERT_TRUE(t.shows("PICK 1 OF 2, REPEAT 1")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.shows("PICK 2 OF 2, REPEAT 1")) << t.screen();
  EXPECT_NE(t.program_maps().find("libsqlite3"), std::string::npos);
  t.keys("q");
  ASSERT_TRUE(t.shows("H OR F1: KEYS")) << t.screen();
  EXPECT_TRUE(std::filesystem::exists(t.dir() + "/state/volan/places.db"));
  ASSERT_NO_FATAL_FAILURE(quit_editor_and_suite(t, true));
}

// Keys typed ahead across a switch, as a pasted block arrives: what the
// menu did not use goes to the program it switches to, in order.
TEST(EndToEnd, KeysTypedAheadReachTheNextProgram) {
  Terminal t(menu_program());
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("8 Enter R O S E Enter");
  // The letter draft of ROSE, down to the question after it.
  ASSERT_TRUE(t.shows("ENTER NUMERAL 1 TO REPEAT THIS PROGRAM")) << t.screen();
  EXPECT_NE(t.screen().find("H$= 2334342312122334342312122334342312"), std::string::npos)
      << t.screen();
  t.keys("C-c");
  EXPECT_EQ(t.status(), 130);
  EXPECT_TRUE(t.restored());
}

// Rows that scrolled away: PageUp pages back through them over the screen,
// PageDown forward again, and any other key brings the live screen back and
// is typed.
TEST(EndToEnd, PageUpShowsRowsThatScrolledAway) {
  Terminal t(menu_program());
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("8 Enter R O S E Enter");
  ASSERT_TRUE(t.shows("ENTER NUMERAL 1 TO REPEAT THIS PROGRAM")) << t.screen();
  std::string live = t.screen();
  ASSERT_EQ(live.find("N$= ROSE"), std::string::npos) << live;
  t.keys("PageUp");
  ASSERT_TRUE(t.shows("N$= ROSE")) << t.screen();
  EXPECT_NE(t.screen().find("ENTER NAME IN CAPS WITH NO SPACES"), std::string::npos);
  t.keys("PageDown");
  ASSERT_TRUE(t.shows("ENTER NUMERAL 1 TO REPEAT THIS PROGRAM")) << t.screen();
  EXPECT_EQ(t.screen(), live);
  t.keys("PageUp");
  ASSERT_TRUE(t.shows("N$= ROSE")) << t.screen();
  t.keys("7");
  ASSERT_TRUE(t.shows("MENU? 7")) << t.screen();
  EXPECT_EQ(t.screen().find("N$= ROSE"), std::string::npos) << t.screen();
  t.keys("C-c");
  EXPECT_EQ(t.status(), 130);
  EXPECT_TRUE(t.restored());
}

TEST(EndToEnd, SmallTerminalAsksToBeEnlarged) {
  Terminal t(menu_program(), 60, 20);
  ASSERT_TRUE(t.shows("AT LEAST 80 COLUMNS BY 25 ROWS")) << t.screen();
  t.resize(80, 25);
  ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER?")) << t.screen();
  t.keys("1 2 Enter");
  EXPECT_EQ(t.status(), 0);
}

// A resize while a line is being typed redraws the screen with what was
// typed so far; the line goes on being edited afterwards.
TEST(EndToEnd, ResizeWhileTypingRedraws) {
  Terminal t(menu_program());
  ASSERT_TRUE(t.shows("NUMBER?"));
  t.keys("7 7");
  ASSERT_TRUE(t.shows("NUMBER? 77"));
  t.resize(60, 20);
  ASSERT_TRUE(t.shows("AT LEAST 80 COLUMNS BY 25 ROWS")) << t.screen();
  t.resize(100, 30);
  ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER? 77")) << t.screen();
  EXPECT_EQ(t.row(1), "                   WEAVING MENU");
  EXPECT_EQ(t.row(16), "12. EXIT TO MAIN MENU AND DOS");
  t.keys("BSpace BSpace 1 2 Enter");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
  EXPECT_NE(t.screen().find("NUMBER? 12"), std::string::npos) << t.screen();
}

// The same in the designer's 40-column screen, each cell two columns wide.
TEST(EndToEnd, ResizeRedrawsTheFortyColumnScreen) {
  Terminal t(program("DUOWEFT"));
  ASSERT_TRUE(t.shows("E n t e r   o n e   r e p e a t")) << t.screen();
  t.keys("a b c");
  ASSERT_TRUE(t.shows("?   A B C")) << t.screen();
  t.resize(70, 25);
  ASSERT_TRUE(t.shows("AT LEAST 80 COLUMNS BY 25 ROWS")) << t.screen();
  t.resize(80, 25);
  ASSERT_TRUE(t.shows("?   A B C")) << t.screen();
  EXPECT_NE(t.screen().find("T h i s   p r o g r a m"), std::string::npos) << t.screen();
  t.keys("Enter");
  ASSERT_TRUE(t.shows("C o l o r   n u m b e r s")) << t.screen();
  t.keys("C-d");
  EXPECT_EQ(t.status(), 0);
  EXPECT_TRUE(t.restored());
}

// A terminal of no known type, or the dumb one, gets plain text lines: the
// menu follows what the shell wrote instead of being drawn over it, and the
// answer the terminal echoed is not written a second time below it.
TEST(EndToEnd, DumbOrUnnamedTerminalGetsPlainText) {
  for (const char* how : {"TERM=dumb", "env -u TERM"}) {
    Terminal t(std::string("echo MARK; ") + how + " " + menu_program());
    ASSERT_TRUE(t.shows("ENTER YOUR SELECTED NUMBER?")) << how << "\n" << t.screen();
    EXPECT_EQ(t.row(1), "MARK") << how << "\n" << t.screen();
    EXPECT_EQ(t.row(2), "                   WEAVING MENU") << how;
    t.keys("1 2 Enter");
    EXPECT_EQ(t.status(), 0) << how;
    EXPECT_TRUE(t.restored()) << how;
    std::string screen = t.screen();
    EXPECT_NE(screen.find("\nENTER YOUR SELECTED NUMBER? 12\n\n"), std::string::npos) << how << "\n"
                                                                                      << screen;
  }
}

// A threading typed on one line past the 255 characters a line holds: each
// key beyond them rings the terminal's bell and is not taken, so the line
// shown is the line taken, and the weaver goes on over the next line.
TEST(EndToEnd, AKeyPastTheLongestLineRingsTheBell) {
  // 134 threads over twelve harnesses, 300 characters; a comma after the
  // 255th, so the line kept ends with a whole number.
  std::string threading;
  for (int i = 0; i < 134; ++i) threading += (i ? "," : "") + std::to_string((7 + i) % 12 + 1);
  ASSERT_EQ(threading.size(), 300u);
  ASSERT_EQ(threading[255], ',');
  Terminal t(program("DALWICK"));
  t.record_output();
  ASSERT_TRUE(t.shows("WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT?")) << t.screen();
  t.keys("Enter 12 Enter 2 Enter");
  ASSERT_TRUE(t.shows("AN EMPTY LINE ENDS IT.")) << t.screen();
  t.keys("-l " + threading);
  auto bells = [&] {
    std::string out = slurp(t.output());
    return std::count(out.begin(), out.end(), '\a');
  };
  for (int i = 0; i < 250 && bells() < 45; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(bells(), 45);
  // The rows the line fills, as 80 columns each: "? " and the first 255.
  std::string shown;
  for (int r = 1; r <= 25; ++r) {
    std::string row = t.row(r);
    row.resize(80, ' ');
    shown += row;
  }
  std::string kept = threading.substr(0, 255);
  EXPECT_NE(shown.find("? " + kept + "     "), std::string::npos) << t.screen();
  t.keys("Enter");
  t.keys("-l " + threading.substr(256));
  t.keys("Enter Enter 1,3,5 Enter 2,4 Enter 1,2 Enter Enter");
  EXPECT_TRUE(t.shows("THREAD 1 OF 134  PICK 1 OF 2  HARNESS 1 OF 12  TREADLE 1 OF 2"))
      << t.screen();
  t.keys("C-d");
  EXPECT_EQ(t.status(), 0);
}

TEST(EndToEnd, PlainModeWithRedirectedInput) {
  std::string out = shell("printf '2.5\\n' | " + menu_program() + "; echo EXIT=$?");
  EXPECT_NE(out.find("                   WEAVING MENU\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ENTER YOUR SELECTED NUMBER? 2.5\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b"), std::string::npos);
  EXPECT_NE(out.find("EXIT=0"), std::string::npos);
  std::string closed = shell(menu_program() + " < /dev/null; echo EXIT=$?");
  EXPECT_NE(closed.find("EXIT=0"), std::string::npos);
}

// A weaver's four-block profile turned into overshot with K in the drawdown
// program, printed and saved, in a real terminal.
TEST(EndToEnd, AProfileWovenAsOvershotPrintedAndSaved) {
  Terminal t(program("DALWICK"), 80, 25, "VOLAN_PRINTER=printed.txt");
  std::ofstream(t.dir() + "/profile.wif", std::ios::binary)
      << "[WIF]\nVersion=1.1\nDate=April 20, 1997\nDevelopers=wif@mhsoft.com\n"
         "[CONTENTS]\nWEAVING=yes\nWARP=yes\nWEFT=yes\nTHREADING=yes\nTIEUP=yes\n"
         "TREADLING=yes\nTEXT=yes\n[TEXT]\nTitle=Diamond\n"
         "[WEAVING]\nShafts=4\nTreadles=4\nRising Shed=yes\n[WARP]\nThreads=7\n[WEFT]\nThreads=7\n"
         "[THREADING]\n1=1\n2=2\n3=3\n4=4\n5=3\n6=2\n7=1\n[TIEUP]\n1=1\n2=2\n3=3\n4=4\n"
         "[TREADLING]\n1=1\n2=2\n3=3\n4=4\n5=3\n6=2\n7=1\n";
  ASSERT_TRUE(t.shows("WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT?")) << t.screen();
  t.keys("profile.wif Enter");
  ASSERT_TRUE(t.shows("H OR F1: KEYS")) << t.screen();
  t.keys("K");
  ASSERT_TRUE(t.shows("STRUCTURE?")) << t.screen();
  EXPECT_EQ(t.row(7), " 4  OVERSHOT              8 BLOCKS ON 8 HARNESSES, AT MOST 64");
  t.keys("4 Enter Enter Enter y Enter");
  ASSERT_TRUE(t.shows("OVERSHOT: 4 HARNESSES AND 6 TREADLES; U GIVES THE PROFILE BACK"))
      << t.screen();
  EXPECT_EQ(t.row(22).substr(0, 60), "THREAD 1 OF 28  PICK 1 OF 28  HARNESS 1 OF 4  TREADLE 1 OF 6")
      << t.screen();
  t.keys("P");
  ASSERT_TRUE(t.shows("SENT TO THE PRINTER")) << t.screen();
  t.keys("S overshot.wif Enter");
  ASSERT_TRUE(t.shows("SAVED AS overshot.wif")) << t.screen();
  t.keys("C-d");
  EXPECT_EQ(t.status(), 0);
  std::ifstream printed(t.dir() + "/printed.txt");
  std::string text((std::istreambuf_iterator<char>(printed)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Diamond, OVERSHOT ON 4 HARNESSES"), std::string::npos) << text;
  std::ifstream saved(t.dir() + "/overshot.wif");
  std::string wif((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(wif.find("Title=Diamond, OVERSHOT ON 4 HARNESSES"), std::string::npos) << wif;
  EXPECT_NE(wif.find("Shafts=4"), std::string::npos) << wif;
}

}  // namespace
