/*
 * Checks draft_printout() in two ways: against literal lines for a small twill, and by printing
 * random drafts and reading the cloth back out of the text. Both tests split the text into pages
 * at form feeds and then into lines. The second rebuilds the drawdown from the strip titles and
 * row numbers and compares it with draft::weave(), so a strip that is missing, shifted or wrongly
 * numbered shows up as a wrong thread.
 */
#include "editor/printout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <sstream>

namespace volan::editor {
namespace {

using draft::Draft;
using draft::Mask;

// 100 threads drawn straight on four harnesses, a 2/2 twill tie-up,
// treadled 1 2 3 4 three times.
Draft hundred_threads() {
  Draft d;
  d.title = "TWILL SCARF";
  d.harnesses = 4;
  d.treadles = 4;
  for (int t = 0; t < 100; ++t) d.threading.push_back(Mask{1} << (t % 4));
  // Bit n of a treadle's mask is harness n + 1: 0b1001 ties harnesses 1 and 4, so the fourth
  // column of the printed tie-up has its X on the top and bottom rows.
  d.tieup = {0b0011, 0b0110, 0b1100, 0b1001};
  for (int p = 0; p < 12; ++p) d.picks.push_back(Mask{1} << (p % 4));
  return d;
}

// The form feed itself is dropped, so a later page begins directly with its heading; text without
// one gives a single page.
std::vector<std::string> pages_of(const std::string& text) {
  std::vector<std::string> pages{""};
  for (char c : text) {
    if (c == '\f')
      pages.emplace_back();
    else
      pages.back() += c;
  }
  return pages;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(DraftPrintout, AHundredThreadsInStripsOfSixty) {
  std::string text = draft_printout(hundred_threads());
  const std::string first_lines =
      "TWILL SCARF\n"
      "100 THREADS, 12 PICKS, 4 HARNESSES, 4 TREADLES\n"
      "\n"
      "THREADING, THREADS 1 TO 60\n"
      "      1       10        20        30        40        50        60\n"
      "      123456789012345678901234567890123456789012345678901234567890\n"
      "    4    X   X   X   X   X   X   X   X   X   X   X   X   X   X   X\n"
      "    3   X   X   X   X   X   X   X   X   X   X   X   X   X   X   X\n"
      "    2  X   X   X   X   X   X   X   X   X   X   X   X   X   X   X\n"
      "    1 X   X   X   X   X   X   X   X   X   X   X   X   X   X   X\n"
      "\n"
      "THREADING, THREADS 61 TO 100\n"
      "      61      70        80        90       100\n"
      "      1234567890123456789012345678901234567890\n"
      "    4    X   X   X   X   X   X   X   X   X   X\n"
      "    3   X   X   X   X   X   X   X   X   X   X\n"
      "    2  X   X   X   X   X   X   X   X   X   X\n"
      "    1 X   X   X   X   X   X   X   X   X   X\n"
      "\n"
      "TIE-UP\n"
      "      1\n"
      "      1234\n"
      "    4   XX\n"
      "    3  XX\n"
      "    2 XX\n"
      "    1 X  X\n"
      "\n"
      "TREADLING\n"
      "      1\n"
      "      1234\n"
      "    1 X\n"
      "    2  X\n"
      "    3   X\n"
      "    4    X\n"
      "    5 X\n";
  EXPECT_EQ(text.substr(0, first_lines.size()), first_lines);

  // The second strip of the drawdown would not fit below the first: it
  // starts the second page, its thread numbers at its top.
  std::vector<std::string> pages = pages_of(text);
  // The first page already holds 58 lines: 2 of title, then parts of 8, 8, 8, 16 and 16, each
  // counted with the blank line before it. Another 1 + 15 would make 74, past the 60 of a page.
  ASSERT_EQ(pages.size(), 2u);
  std::vector<std::string> second = lines_of(pages[1]);
  ASSERT_EQ(second.size(), 15u);
  EXPECT_EQ(second[0], "DRAWDOWN, THREADS 61 TO 100");
  EXPECT_EQ(second[1], "      61      70        80        90       100");
  // Pick 1 raises harnesses 1 and 2, so threads 61 and 62 are X, 63 and 64 blank; blanks after the
  // last X are trimmed.
  EXPECT_EQ(second[3], "    1 XX  XX  XX  XX  XX  XX  XX  XX  XX  XX");
  EXPECT_EQ(second[6], "    4 X  XX  XX  XX  XX  XX  XX  XX  XX  XX  X");
  std::vector<std::string> first = lines_of(pages[0]);
  EXPECT_EQ(first.size(), 58u);
  EXPECT_EQ(first[43], "DRAWDOWN, THREADS 1 TO 60");
  EXPECT_EQ(first[46], "    1 XX  XX  XX  XX  XX  XX  XX  XX  XX  XX  XX  XX  XX  XX  XX");
}

// Whatever the draft, every page holds at most 60 lines of at most 80
// characters, and the drawdown read back from the strips is the cloth.
TEST(DraftPrintout, PagesAndLinesStayWithinBoundsAndTheStripsHoldTheCloth) {
  std::mt19937 rng(3);
  struct Size {
    int threads, picks, harnesses, treadles;
  };
  // The sizes sit on edges: 61 threads leave a strip of one, 130 picks run over several pages, 120
  // threads fill two strips exactly, and 59 picks with 3 heading lines just overrun a page.
  for (Size s : {Size{1, 1, 1, 1}, Size{61, 130, 8, 10}, Size{245, 70, 64, 64},
                 Size{120, 59, 16, 0}, Size{0, 0, 4, 4}}) {
    Draft d;
    d.title =
        "A \x1b[2J TITLE WELL PAST THE EIGHTY COLUMNS OF A PRINTED LINE, SO THAT IT WOULD WRAP IF "
        "NOT CUT";
    d.harnesses = s.harnesses;
    d.treadles = s.treadles;
    // Shifting a 64-bit mask by 64 is undefined, so the full mask is written out separately.
    Mask harnesses = s.harnesses == 64 ? ~Mask{0} : (Mask{1} << s.harnesses) - 1;
    int columns = s.treadles ? s.treadles : s.harnesses;
    Mask treadles = columns == 64 ? ~Mask{0} : (Mask{1} << columns) - 1;
    // Two draws ANDed leave about a quarter of the bits set.
    for (int t = 0; t < s.threads; ++t) d.threading.push_back(rng() & rng() & harnesses);
    for (int k = 0; k < s.treadles; ++k) d.tieup.push_back(rng() & harnesses);
    for (int p = 0; p < s.picks; ++p) d.picks.push_back(rng() & rng() & treadles);
    std::string text = draft_printout(d);
    // A crossing that is never printed stays -1, which equals neither 0 nor 1 and so fails the
    // comparison below.
    std::vector<std::vector<int>> woven(s.picks, std::vector<int>(s.threads, -1));
    for (const std::string& page : pages_of(text)) {
      std::vector<std::string> lines = lines_of(page);
      EXPECT_LE(lines.size(), 60u);
      int first = -1;
      for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 80u) << line;
        for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f);
        if (line.rfind("DRAWDOWN, THREADS ", 0) == 0) {
          // The title's prefix is 18 characters long and stoi stops at the blank after the number:
          // "61 TO 100" gives 60, counted from 0.
          first = std::stoi(line.substr(18)) - 1;
        } else if (!line.empty() && std::isalpha(static_cast<unsigned char>(line[0]))) {
          first = -1;  // another part's title
        } else if (first >= 0 && line.size() >= 5 &&
                   std::isdigit(static_cast<unsigned char>(line[4]))) {
          // Row numbers end in the fifth column; the lines of column numbers are blank there and
          // are passed over.
          int pick = std::stoi(line.substr(0, 5)) - 1;
          for (int c = 0; c < 60 && first + c < s.threads; ++c) {
            // Rows are printed without trailing blanks, so a column past the end of the line reads
            // as blank.
            char x = 6 + c < static_cast<int>(line.size()) ? line[6 + c] : ' ';
            woven[pick][first + c] = x == 'X';
          }
        }
      }
    }
    draft::Drawdown w = draft::weave(d);
    for (int p = 0; p < s.picks; ++p)
      for (int t = 0; t < s.threads; ++t)
        ASSERT_EQ(woven[p][t], w.warp_on_top(p, t) ? 1 : 0)
            << s.threads << " pick " << p << " thread " << t;
  }
}

}  // namespace
}  // namespace volan::editor
