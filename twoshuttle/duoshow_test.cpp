#include "twoshuttle/duoshow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/testing/scripted.h"
#include "console/testing/temp_folder.h"
#include "twoshuttle/duoweft.h"

namespace volan::twoshuttle {
namespace {

using Lines = std::vector<std::string>;

const std::string header("\xFD\x00\xB8\x00\x00\x00\x40", 7);

// A screen-image file with the given header fields and data.
std::string image(unsigned char marker, int length, const std::string& data) {
  std::string f;
  f += static_cast<char>(marker);
  f += std::string("\x00\xB8\x00\x00", 4);
  f += static_cast<char>(length & 0xFF);
  f += static_cast<char>(length >> 8 & 0xFF);
  return f + data;
}

// Cells of full blocks, yellow on red.
std::string blocks(int cells) {
  std::string s;
  for (int i = 0; i < cells; ++i) s += "\xDB\x4E";
  return s;
}

using Viewer = test_support::InTempFolder;
using test_support::read_file;
using test_support::write_file;

TEST_F(Viewer, ShowsEveryCellOfADesignAsItWasSaved) {
  ScriptRun saved = run_script(
      run_duoweft, {"abcba", "1", "14", "b", "N", "ac", "Q", "N", "Y", "DESIGN", "", "Q"});
  ASSERT_TRUE(saved.switched_to("VOLAN"));
  std::string file = read_file("DESIGN");
  ASSERT_EQ(file.size(), 7u + 16384u);
  // The viewer starts on the menu's 80-column blinking screen.
  ScriptRun run = run_script(run_duoshow, {"DESIGN", "N"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  const Screen& shown = run.answered[1];
  EXPECT_EQ(shown.width, 40);
  EXPECT_FALSE(shown.blinking);
  // Every byte of the memory is the file's, except the cells the question
  // and its answer are written over at the start of row 22.
  std::string question = "Do you wish another pattern? N";
  for (int i = 0; i < 16384; ++i) {
    int cell = i / 2;
    bool asked = cell >= 40 * 21 && cell < 40 * 21 + static_cast<int>(question.size());
    if (asked) continue;
    ASSERT_EQ(shown.memory[i], static_cast<unsigned char>(file[7 + i])) << "memory byte " << i;
  }
  EXPECT_EQ(shown.row_text(21), question);
  EXPECT_EQ(shown.row_text(19), "  Threading is  ABCBA");
  EXPECT_EQ(shown.row_text(20), "Treadling is B,AC,");
}

TEST_F(Viewer, NameQuestionAndTheCursorAfterLoading) {
  write_file("FULL", image(0xFD, 16384, blocks(8192)));
  ScriptRun run = run_script(run_duoshow, {"FULL"});
  EXPECT_EQ(rows_of(run.answered[0])[0], "What pattern do you want to see? FULL");
  // Loading leaves the cursor at row 20, column 1; two empty lines move it
  // to row 22 without writing over the image.
  const Screen& waiting = run.frames.back();
  EXPECT_EQ(waiting.row, 21);
  EXPECT_EQ(waiting.row_text(21).substr(0, 29), "Do you wish another pattern? ");
  EXPECT_EQ(waiting.char_at(20, 0), full_block);
  EXPECT_EQ(waiting.attr_at(20, 0), 0x4E);
  EXPECT_EQ(waiting.char_at(21, 29), full_block);
}

TEST_F(Viewer, OnlyACapitalYShowsAnother) {
  write_file("FULL", image(0xFD, 16384, blocks(8192)));
  struct Case {
    std::string answer;
    std::uint8_t keyboard_status;
    bool another;
  } cases[] = {
      {"Y", 0, true},
      {" Y ", 0, true},
      {"y", 0, false},
      {"N", 0, false},
      {"", 0, false},
      {"YES", 0, false},
      // With Caps Lock on, as the designer leaves it, a typed y is a capital.
      {"y", 0x40, true},
  };
  for (const Case& c : cases) {
    ScriptOptions options;
    options.keyboard_status = c.keyboard_status;
    ScriptRun run = run_script(run_duoshow, {"FULL", c.answer}, options);
    if (c.another) {
      EXPECT_EQ(run.exit.kind, ProgramExit::input_closed) << c.answer;
      // The next name is asked on row 23 over the image.
      EXPECT_EQ(run.screen.row_text(22).substr(0, 33), "What pattern do you want to see? ")
          << c.answer;
      EXPECT_EQ(run.screen.char_at(0, 0), full_block);
    } else {
      EXPECT_TRUE(run.switched_to("VOLAN")) << c.answer;
    }
  }
}

TEST_F(Viewer, AnotherDesignClearsTheScreenFirst) {
  write_file("FULL", image(0xFD, 16384, blocks(8192)));
  write_file("ROW", image(0xFD, 80, blocks(40)));
  ScriptRun run = run_script(run_duoshow, {"FULL", "Y", "ROW", "N"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  const Screen& shown = run.answered[3];
  EXPECT_EQ(shown.char_at(0, 39), full_block);
  EXPECT_EQ(shown.char_at(1, 0), blank);
}

TEST_F(Viewer, ShortLengthFillsOnlyThatManyBytes) {
  // The first row and a half, then bytes past the length that must not land.
  write_file("SHORT", image(0xFD, 120, blocks(60) + blocks(100)));
  ScriptRun run = run_script(run_duoshow, {"SHORT"});
  const Screen& shown = run.frames.back();
  for (int cell = 0; cell < 8192; ++cell) {
    int r = cell / 40, c = cell % 40;
    if (r == 21) continue;  // the question
    bool loaded = cell < 60;
    EXPECT_EQ(shown.memory[2 * cell], loaded ? full_block : blank) << r << "," << c;
    EXPECT_EQ(shown.memory[2 * cell + 1], loaded ? 0x4E : 0x07) << r << "," << c;
    if (::testing::Test::HasFailure()) break;
  }
}

TEST_F(Viewer, BadFilesShowWhyAndAskForAnotherName) {
  write_file("MARKER", image(0xFE, 16384, blocks(8192)));
  write_file("OVERSIZE", image(0xFD, 16385, blocks(8192) + "\xDB"));
  write_file("TRUNCATED", image(0xFD, 16384, blocks(100)));
  write_file("HEADER", std::string("\xFD\x00\xB8", 3));
  for (const char* name : {"MISSING", "MARKER", "OVERSIZE", "TRUNCATED", "HEADER"}) {
    ScriptRun run = run_script(run_duoshow, {name});
    EXPECT_EQ(run.exit.kind, ProgramExit::input_closed) << name;
    const Screen& after = run.frames.back();
    EXPECT_EQ(after.width, 40) << name;
    // The message from row 20, then the name question again below it.
    std::string message = after.row_text(19) + after.row_text(20);
    EXPECT_NE(message.find(name), std::string::npos) << message;
    std::string asked = after.row_text(after.row);
    EXPECT_EQ(asked.substr(0, 32), "What pattern do you want to see?") << name;
    // Nothing of the file reached the memory.
    for (int i = 0; i < 16384; i += 2) {
      ASSERT_NE(after.memory[i], full_block) << name << " byte " << i;
    }
  }
}

TEST_F(Viewer, AGoodNameAfterABadOneShowsTheDesign) {
  write_file("FULL", image(0xFD, 16384, blocks(8192)));
  ScriptRun run = run_script(run_duoshow, {"MISSING", "FULL", "N"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  const Screen& shown = run.answered[2];
  EXPECT_EQ(shown.char_at(0, 0), full_block);
  EXPECT_EQ(shown.char_at(19, 0), full_block);  // the message was cleared away
  EXPECT_EQ(shown.row_text(21).substr(0, 29), "Do you wish another pattern? ");
}

}  // namespace
}  // namespace volan::twoshuttle

namespace volan::twoshuttle {
namespace {

TEST_F(Viewer, LeavingPutsTheDisplayBackForTheMenu) {
  write_file("ROW", image(0xFD, 80, blocks(40)));
  ScriptRun run = run_script(run_duoshow, {"ROW", "N"});
  ASSERT_TRUE(run.switched_to("VOLAN"));
  EXPECT_EQ(run.screen.width, 80);
  EXPECT_TRUE(run.screen.blinking);
}

}  // namespace
}  // namespace volan::twoshuttle
