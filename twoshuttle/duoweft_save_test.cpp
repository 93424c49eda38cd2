// Saving a design: the dialogue, and the screen-image file byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/testing/scripted.h"
#include "console/testing/temp_folder.h"
#include "console/testing/typed_lines.h"
#include "twoshuttle/duoweft.h"

namespace volan::twoshuttle {

using test_support::Lines;
using test_support::operator+;
namespace {

// ABCBA on blue with yellow rows B and AC, then no change.
const Lines two_rows = {"abcba", "1", "14", "b", "N", "ac", "Q", "N"};
const std::string header("\xFD\x00\xB8\x00\x00\x00\x40", 7);

// The colour text memory the designer leaves for two_rows when it saves:
// every cell blank in the text colours, the design on rows 1 to 19 and the
// listing on rows 20 and 21; row 24 still shows the pattern colour question.
std::string expected_memory() {
  std::string m;
  for (int i = 0; i < 8192; ++i) m += "\x20\x07";
  auto cell = [&](int r, int c) -> char* { return &m[2 * (40 * (r - 1) + (c - 1))]; };
  auto text = [&](int r, int c, const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) cell(r, c + static_cast<int>(i))[0] = s[i];
  };
  for (int r = 1; r <= 19; ++r)
    for (int c = 1; c <= 40; ++c) {
      cell(r, c)[0] = static_cast<char>(0xDB);
      cell(r, c)[1] = 0x11;
    }
  const char* row_b = ".#.#.";   // blocks 1 2 3 2 1: B at positions 2 and 4
  const char* row_ac = "#.#.#";  // A at 1 and 5, C at 3
  for (int c = 1; c <= 40; ++c) {
    if (row_b[(c - 1) % 5] == '#') cell(1, c)[1] = 0x1E;
    if (row_ac[(c - 1) % 5] == '#') cell(2, c)[1] = 0x1E;
  }
  text(20, 3, "Threading is  ABCBA");
  text(21, 1, "Treadling is B,AC,");
  text(24, 1, " Pattern color? (number)? 14");
  return m;
}

// Row r (from 1) of the memory a file carries, as text.
std::string file_row_text(const std::string& file, int r) {
  std::string row;
  for (int c = 0; c < 40; ++c) row += file.at(7 + 2 * (40 * (r - 1) + c));
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

using SavedDesign = test_support::InTempFolder;
using test_support::read_file;
using test_support::write_file;

TEST_F(SavedDesign, FileIsTheHeaderAndTheScreenWithItsListing) {
  ScriptRun run = run_script(run_duoweft, two_rows + Lines{"Y", "design", "", "Q"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  // Caps Lock made the typed name a capital one.
  std::string file = read_file("DESIGN");
  ASSERT_EQ(file.size(), 7u + 16384u);
  EXPECT_EQ(file.substr(0, 7), header);
  EXPECT_EQ(file_row_text(file, 20), "  Threading is  ABCBA");
  EXPECT_EQ(file_row_text(file, 21), "Treadling is B,AC,");
  EXPECT_EQ(static_cast<unsigned char>(file[7]), 219);
  EXPECT_EQ(file[8], 0x11);      // top-left cell in the background colour
  EXPECT_EQ(file[7 + 3], 0x1E);  // row 1, column 2: a B cell in the pattern colour
  std::string expected = expected_memory();
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(file[7 + i], expected[i])
        << "memory byte " << i << ", row " << i / 80 + 1 << ", column " << i % 80 / 2 + 1;
}

TEST_F(SavedDesign, DialogueScreens) {
  ScriptRun run = run_script(run_duoweft, two_rows + Lines{"X", "Y", "DESIGN", ""});
  // Another answer asks again at the same place.
  Lines rows = rows_of(run.answered[8]);
  EXPECT_EQ(rows[21], "Do you want to save this pattern Y/N? X");
  rows = rows_of(run.answered[10]);
  EXPECT_EQ(rows[20], "   Do you want to change a row Y/N? N");
  EXPECT_EQ(rows[21], "Do you want to save this pattern Y/N? Y");
  EXPECT_EQ(rows[22], "What do you want to call it? DESIGN");
  rows = rows_of(run.answered[11]);
  EXPECT_EQ(rows[19], "  Threading is  ABCBA");
  EXPECT_EQ(rows[20], "Treadling is B,AC,");
  EXPECT_EQ(rows[21], "");
  EXPECT_EQ(rows[22], "");
  EXPECT_EQ(rows[23], " Enter any letter to continue");
  // The pause takes any line, the empty one too, without "? ".
  EXPECT_EQ(run.lines_read, 12u);
  EXPECT_EQ(rows_of(run.answered[11])[23], " Enter any letter to continue");
}

TEST_F(SavedDesign, ReplacesAnExistingFile) {
  write_file("DESIGN", std::string(20000, 'x'));
  ScriptRun run = run_script(run_duoweft, two_rows + Lines{"Y", "DESIGN", "", "Q"});
  std::string file = read_file("DESIGN");
  ASSERT_EQ(file.size(), 7u + 16384u);
  EXPECT_EQ(file.substr(0, 7), header);
  EXPECT_EQ(file.substr(7), expected_memory());
  EXPECT_EQ(files_in_dir(), 1u);  // no temporary file left behind
}

TEST_F(SavedDesign, AnotherPatternSavedUnderTheSameNameReplacesTheFirst) {
  ScriptRun run = run_script(
      run_duoweft, two_rows + Lines{"Y", "DESIGN", "", "P", "c", "Q", "N", "Y", "DESIGN", ""});
  std::string file = read_file("DESIGN");
  ASSERT_EQ(file.size(), 7u + 16384u);
  EXPECT_EQ(static_cast<unsigned char>(file[8]), 0x11);
  EXPECT_EQ(static_cast<unsigned char>(file[7 + 2 * 2 + 1]), 0x1E);  // row 1, column 3: C
  EXPECT_EQ(static_cast<unsigned char>(file[7 + 80 + 1]), 0x11);     // row 2 filled afresh
  EXPECT_EQ(file_row_text(file, 21), "Treadling is C,");
}

TEST_F(SavedDesign, AnswerNWritesNoFileButListsAndPauses) {
  ScriptRun run = run_script(run_duoweft, two_rows + Lines{"N", "", "Q"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  EXPECT_EQ(files_in_dir(), 0u);
  Lines pause = rows_of(run.answered[9]);
  EXPECT_EQ(pause[19], "  Threading is  ABCBA");
  EXPECT_EQ(pause[20], "Treadling is B,AC,");
  EXPECT_EQ(pause[21], "");
  EXPECT_EQ(pause[23], " Enter any letter to continue");
}

TEST_F(SavedDesign, FailedSaveShowsWhyAboveThePauseAndGoesOn) {
  struct Case {
    std::string name;
    std::string shown;  // part of the message
  } cases[] = {
      {"NODIR/X", "NODIR/X"},
      {"", "NAME"},
  };
  for (const Case& c : cases) {
    ScriptRun run = run_script(run_duoweft, two_rows + Lines{"Y", c.name, "", "Q"});
    EXPECT_TRUE(run.switched_to("VOLAN")) << c.name;
    EXPECT_EQ(files_in_dir(), 0u) << c.name;
    Lines pause = rows_of(run.answered[10]);
    EXPECT_EQ(pause[19], "  Threading is  ABCBA") << c.name;
    EXPECT_EQ(pause[20], "Treadling is B,AC,") << c.name;
    EXPECT_NE((pause[21] + pause[22]).find(c.shown), std::string::npos) << pause[21];
    EXPECT_EQ(pause[23], " Enter any letter to continue") << c.name;
    EXPECT_EQ(pause[24], "") << c.name;
  }
}

TEST_F(SavedDesign, FailureAfterALongListingStaysAboveThePause) {
  Lines rows_typed = {"abcba", "1", "14"};
  for (int r = 1; r <= 19; ++r) rows_typed = rows_typed + Lines{"ABC", "N"};
  // "Treadling is " and nineteen "ABC," end on row 23.
  ScriptRun run = run_script(run_duoweft, rows_typed + Lines{"N", "Y", "NODIR/X", "", "Q"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  Lines pause = rows_of(run.answered[run.answered.size() - 2]);
  EXPECT_EQ(pause[20].substr(0, 17), "Treadling is ABC,");
  // The message takes the two rows above the pause, over the listing's end.
  EXPECT_NE((pause[21] + pause[22]).find("NODIR/X"), std::string::npos) << pause[21];
  EXPECT_EQ(pause[23], " Enter any letter to continue");
  EXPECT_EQ(run.screen.scrolls, run.frames.front().scrolls);
}

}  // namespace
}  // namespace volan::twoshuttle
