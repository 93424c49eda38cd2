#include "printout/print_head.h"

#include <gtest/gtest.h>

#include <string>

namespace volan::printout {
namespace {

PrintHead fed(const std::string& bytes, Paper paper = {}) {
  PrintHead head(paper);
  for (char c : bytes) head.feed(static_cast<std::uint8_t>(c));
  return head;
}

// The column rule the console's print zones and `tab` count by.
TEST(PrintHead, ColumnAfterBytes) {
  struct {
    std::string bytes;
    int column;
  } cases[] = {
      {"", 0},
      {"ABC", 3},
      {"ABC\b", 2},
      {"\b\b", 0},  // never before the first column
      {"AB\b\bXY", 2},
      {"ABC\r", 0},
      {"ABC\n", 0},
      {"ABC\r\nDE", 2},
      {"AB\x1b"
       "EC",
       3},               // an escape and its letter take no column
      {"AB\x1b\rC", 3},  // even when the letter is a CR
      {"AB\x1b\x1b"
       "C",
       3},                         // an escape after an escape is its letter
      {"A\t\x01\x07\x0c\x7f", 2},  // other control bytes take none; 127 takes one
      {"\x80\xb0\xdb\xff", 4},
      {std::string(300, 'x'), 300},  // no right margin
  };
  for (const auto& c : cases) EXPECT_EQ(fed(c.bytes).column(), c.column) << c.bytes;
}

TEST(PrintHead, BoldWhileEitherModeIsOn) {
  struct {
    std::string bytes;
    bool emphasised, double_strike, bold;
  } cases[] = {
      {"", false, false, false},
      {"\x1b"
       "E",
       true, false, true},
      {"\x1b"
       "E\x1b"
       "F",
       false, false, false},
      {"\x1b"
       "G",
       false, true, true},
      {"\x1b"
       "G\x1b"
       "E\x1b"
       "H",
       true, false, true},
      {"\x1b"
       "e",
       false, false, false},  // the commands are capitals
      {"\x1b"
       "E\r\n\x0c",
       true, false, true},  // line ends keep the mode
  };
  for (const auto& c : cases) {
    PrintHead head = fed(c.bytes);
    EXPECT_EQ(head.emphasised(), c.emphasised) << c.bytes;
    EXPECT_EQ(head.double_strike(), c.double_strike) << c.bytes;
    EXPECT_EQ(head.bold(), c.bold) << c.bytes;
  }
}

TEST(PrintHead, CountsOtherEscapes) {
  PrintHead head =
      fed("\x1b"
          "E\x1b"
          "4\x1b"
          "@x\x1b"
          "F\x1b");
  EXPECT_EQ(head.other_escapes(), 2);
  EXPECT_TRUE(head.in_escape());
}

// ESC 0 eight lines to the inch, ESC 3 n lines of n/216 inch, ESC 2 six
// again; the page holds 10 inches of lines whatever their spacing.
TEST(PrintHead, LineSpacingAsTheStreamSetsIt) {
  PrintHead head(Paper{80, 60});
  auto line_at = [&](const std::string& bytes) {
    Stroke s;
    for (char c : bytes) {
      Stroke t = head.feed(static_cast<std::uint8_t>(c));
      if (t.printed) s = t;
    }
    return s;
  };
  EXPECT_EQ(line_at("A\n").y, 0);
  EXPECT_EQ(line_at("B\n").y, 36);
  EXPECT_EQ(line_at("\x1b"
                    "0C\n")
                .y,
            72);
  EXPECT_EQ(line_at("D").y, 99);
  EXPECT_EQ(head.line_spacing(), 27);
  Stroke e = line_at(
      "\n\x1b"
      "3\x16"
      "E\n");  // 22/216 inch
  EXPECT_EQ(e.y, 126);
  EXPECT_EQ(e.line, 4);
  EXPECT_EQ(line_at("F").y, 148);
  EXPECT_EQ(line_at("\x1b"
                    "3\x01\nG")
                .y,
            157);  // no closer than 9/216
  EXPECT_EQ(line_at("\x1b"
                    "2\nH")
                .y,
            193);
  EXPECT_EQ(head.other_escapes(), 0);
  // At 22/216 a page of 10 inches holds 98 lines.
  PrintHead tight(Paper{80, 60});
  tight.feed(27);
  tight.feed('3');
  tight.feed(22);
  for (int i = 0; i < 97; ++i) tight.feed('\n');
  EXPECT_EQ(tight.page(), 0);
  EXPECT_EQ(tight.line(), 97);
  tight.feed('\n');
  EXPECT_EQ(tight.page(), 1);
  EXPECT_EQ(tight.y(), 0);
}

TEST(PrintHead, StrokeSaysWhatWasPrinted) {
  PrintHead head;
  Stroke a = head.feed('A');
  EXPECT_TRUE(a.printed);
  EXPECT_EQ(a.ch, 'A');
  EXPECT_EQ(a.column, 0);
  EXPECT_FALSE(head.feed(' ').printed);  // a blank moves on and strikes nothing
  EXPECT_FALSE(head.feed(27).printed);
  EXPECT_FALSE(head.feed('E').printed);
  Stroke b = head.feed('B');
  EXPECT_EQ(b.column, 2);
  EXPECT_TRUE(b.bold);
  head.feed('\b');
  Stroke c = head.feed('_');
  EXPECT_EQ(c.column, 2);  // struck over the B
  EXPECT_EQ(c.line, 0);
}

TEST(PrintHead, CarriageWrapsPastTheLastColumn) {
  PrintHead head({80, 0});
  Stroke last, next;
  for (int i = 0; i < 80; ++i) last = head.feed('a');
  EXPECT_EQ(last.column, 79);
  EXPECT_EQ(head.column(), 80);
  head.feed('\b');
  EXPECT_EQ(head.feed('b').column, 79);  // a backspace at the margin stays on the line
  next = head.feed('c');
  EXPECT_EQ(next.column, 0);
  EXPECT_EQ(next.line, 1);
}

TEST(PrintHead, PaperRunsIntoPages) {
  struct {
    std::string bytes;
    int line, page;
  } cases[] = {
      {"\n\n", 2, 0},         {"\n\n\n", 0, 1},  // three lines to a page
      {"\n\x0c", 0, 1},       {"\x0c\x0c", 0, 2},      {"\r\r\r\r", 0, 0},
      {"\n\nabcdefgh", 2, 0}, {"\n\nabcdefghi", 0, 1},  // the wrap runs off the page
  };
  for (const auto& c : cases) {
    PrintHead head = fed(c.bytes, {8, 3});
    EXPECT_EQ(head.line(), c.line) << c.bytes;
    EXPECT_EQ(head.page(), c.page) << c.bytes;
  }
}

TEST(PrintHead, FormFeedKeepsTheColumn) {
  PrintHead head = fed("ABC\x0c");
  EXPECT_EQ(head.column(), 3);
  EXPECT_EQ(head.page(), 1);
}

}  // namespace
}  // namespace volan::printout
