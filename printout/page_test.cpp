#include "printout/page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace volan::printout {
namespace {

// A page as rows of text: each cell shows the last character struck there,
// a bold one in brackets ("[A]" takes the place of one cell).
std::vector<std::string> rows(const Page& page) {
  std::vector<std::vector<std::string>> cells;
  for (const Glyph& g : page.glyphs) {
    if (static_cast<int>(cells.size()) <= g.line) cells.resize(g.line + 1);
    auto& row = cells[g.line];
    if (static_cast<int>(row.size()) <= g.column) row.resize(g.column + 1, " ");
    std::string ch(1, static_cast<char>(g.ch));
    row[g.column] = g.bold ? "[" + ch + "]" : ch;
  }
  std::vector<std::string> out;
  for (const auto& row : cells) {
    std::string s;
    for (const auto& cell : row) s += cell;
    out.push_back(s);
  }
  return out;
}

using Rows = std::vector<std::string>;

TEST(Interpret, LaysOutLines) {
  struct {
    std::string bytes;
    Rows rows;
  } cases[] = {
      {"", {}},
      {"ABC\r\nDEF\r\n", {"ABC", "DEF"}},
      {"ABC\r\n\r\nD", {"ABC", "", "D"}},
      {"AB\nCD", {"AB", "CD"}},  // a line feed alone starts at the left too
      {"ABCD\rxy", {"xyCD"}},    // CR alone strikes over the line
      {"A  B", {"A  B"}},
      {"AB\b ", {"AB"}},  // a blank strikes nothing
      {"\x1b"
       "EHI\x1b"
       "F!",
       {"[H][I]!"}},
      {"a\x1b"
       "Gb\x1b"
       "Hc",
       {"a[b]c"}},
      {std::string("\t\x01\x07X\x00Y", 6), {"XY"}},  // other control bytes print nothing
  };
  for (const auto& c : cases) {
    Printout p = interpret(c.bytes);
    ASSERT_EQ(p.pages.size(), 1u) << c.bytes;
    EXPECT_EQ(rows(p.pages[0]), c.rows) << c.bytes;
  }
}

TEST(Interpret, OverstrikeKeepsBothCharacters) {
  Printout p = interpret("AB\b_\b\b=");
  const auto& g = p.pages[0].glyphs;
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(g[1].ch, 'B');
  EXPECT_EQ(g[2].ch, '_');
  EXPECT_EQ(g[2].column, 1);
  EXPECT_EQ(g[3].ch, '=');
  EXPECT_EQ(g[3].column, 0);
}

// A cell struck over and over keeps each character in each face once, and at
// most 16 different ones: a stream of overstrikes cannot grow a page without
// end (100 MB of them took 1.3 GB).
TEST(Interpret, ACellKeepsEachStrikeOnceAndAtMostSixteen) {
  std::string same, many;
  for (int i = 0; i < 20000; ++i) same += "A\b";
  for (int i = 0; i < 2000; ++i) many += static_cast<char>('A' + i % 26) + std::string("\b");
  Printout p = interpret(same +
                             "\x1b"
                             "EA",
                         {80, 60});
  ASSERT_EQ(p.pages[0].glyphs.size(), 2u);  // A, and A in bold
  EXPECT_TRUE(p.pages[0].glyphs[1].bold);
  p = interpret(many + "\r\n" + many, {80, 60});
  std::string kept;
  for (const Glyph& g : p.pages[0].glyphs) kept += static_cast<char>(g.ch);
  EXPECT_EQ(kept, "ABCDEFGHIJKLMNOPABCDEFGHIJKLMNOP");  // the first 16 of each line's cell
  EXPECT_EQ(interpret("AB\b_\b\b=", {80, 60}).pages[0].glyphs.size(), 4u);
}

TEST(Interpret, LongLineWrapsAtEightyColumns) {
  std::string line;
  for (int i = 0; i < 100; ++i) line += static_cast<char>('0' + i % 10);
  Printout p = interpret(line + "\r\nNEXT\r\n");
  Rows r = rows(p.pages[0]);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], line.substr(0, 80));
  EXPECT_EQ(r[1], "01234567890123456789");
  EXPECT_EQ(r[2], "NEXT");
}

TEST(Interpret, Pages) {
  struct {
    std::string bytes;
    std::vector<Rows> pages;
  } cases[] = {
      {"", {{}}},          // one blank page
      {"\x0c", {{}}},      // a sheet fed out empty
      {"A\x0c", {{"A"}}},  // nothing follows: no second page
      {"A\r\n\x0c"
       "B",
       {{"A"}, {"B"}}},
      {"A\x0c\x0c"
       "B",
       {{"A"}, {}, {" B"}}},  // a blank sheet between; a form feed keeps the column
      {"1\r\n2\r\n3\r\n4\r\n", {{"1", "2", "3"}, {"4"}}},
      {"1\r\n2\r\n3\r\n", {{"1", "2", "3"}}},
      // A full page then a form feed: the form feed ends that page, as the
      // page's lines left the sheet room; it feeds out no blank one.
      {"1\r\n2\r\n3\r\n\x0c"
       "4",
       {{"1", "2", "3"}, {"4"}}},
      {"1\r\n2\r\n3\r\n\x0c\x0c"
       "4",
       {{"1", "2", "3"}, {}, {"4"}}},
      {"1\r\n2\r\n3\r\n  \x0c"  // blanks strike nothing
       "4",
       {{"1", "2", "3"}, {"  4"}}},
      {"1\r\n2\r\n3\r\n\r\n\x0c"
       "4",
       {{"1", "2", "3"}, {}, {"4"}}},
      // The 81st character of the last line is struck on the next page.
      {"1\r\n2\r\n" + std::string(81, '3') + "\x0c" + "4",
       {{"1", "2", std::string(80, '3')}, {"3"}, {" 4"}}},
  };
  for (const auto& c : cases) {
    Printout p = interpret(c.bytes, {80, 3});
    std::vector<Rows> got;
    for (const Page& page : p.pages) got.push_back(rows(page));
    EXPECT_EQ(got, c.pages) << c.bytes;
  }
  // On pages of one line every line feed is a new page.
  EXPECT_EQ(interpret("A\r\n\r\nB", {80, 1}).pages.size(), 3u);
}

TEST(Interpret, CodePage437BytesAreCharacters) {
  Printout p = interpret("\xc9\xcd\xbb\xdb\xb0\xff");
  ASSERT_EQ(p.pages[0].glyphs.size(), 6u);
  EXPECT_EQ(p.pages[0].glyphs[0].ch, 0xc9);
  EXPECT_EQ(p.pages[0].glyphs[5].column, 5);
}

TEST(Interpret, CountsOtherEscapes) {
  struct {
    std::string bytes;
    long other;
  } cases[] = {
      {"\x1b"
       "E\x1b"
       "F\x1b"
       "G\x1b"
       "H",
       0},
      {"\x1b@\x1b"
       "4A",
       2},
      {"\x1b"
       "0\x1b"
       "2\x1b"
       "3\x16",
       0},           // line spacing
      {"A\x1b", 1},  // cut off by the end
  };
  for (const auto& c : cases) EXPECT_EQ(interpret(c.bytes).other_escapes, c.other) << c.bytes;
}

TEST(PageSetter, HandsOnEachSheetAsThePaperMoves) {
  std::vector<std::size_t> seen;
  PageSetter setter({80, 2}, [&](const Page& p) { seen.push_back(p.glyphs.size()); });
  setter.feed("AB\r\nC");
  EXPECT_TRUE(seen.empty());
  setter.feed("\r\nD");
  EXPECT_EQ(seen, std::vector<std::size_t>{3});
  setter.finish();
  EXPECT_EQ(seen, (std::vector<std::size_t>{3, 1}));
  EXPECT_EQ(setter.pages(), 2);
}

}  // namespace
}  // namespace volan::printout
