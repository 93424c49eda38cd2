// A draft's PDF as a weaver gets it back from the printer: the pages
// (pdfinfo), and the title, the counts and the numbers on them (pdftotext).
#include "tools/draft_pages.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tools/draft_picture.h"
#include "tools/test_support.h"

namespace volan::tools {
namespace {

using namespace testing;
using draft::Draft;
using draft::Mask;

// A point twill on eight harnesses, `threads` by `picks`, without colours.
Draft point_twill(int threads, int picks) {
  const int point[14] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1};
  Draft d;
  d.title = "Point twill for a table runner";
  d.harnesses = 8;
  d.treadles = 8;
  for (int t = 0; t < 8; ++t) d.tieup.push_back((0b1011u << t | 0b1011u >> (8 - t)) & 255);
  for (int t = 0; t < threads; ++t) d.threading.push_back(Mask{1} << point[t % 14]);
  for (int p = 0; p < picks; ++p) d.picks.push_back(Mask{1} << point[p % 14]);
  return d;
}

// The lines of a page as pdftotext lays them out, blanks between words
// made one.
std::vector<std::string> page_lines(const std::string& pdf, int page) {
  Shell text = shell("pdftotext -layout -f " + std::to_string(page) + " -l " +
                     std::to_string(page) + " " + shell_quoted(pdf) + " -");
  std::vector<std::string> lines;
  for (const std::string& line : lines_of(text.out)) {
    std::istringstream words(line);
    std::string word, joined;
    while (words >> word) joined += (joined.empty() ? "" : " ") + word;
    if (!joined.empty() && joined != "\f") lines.push_back(joined);
  }
  return lines;
}

// The lines that are a number alone: the picks' numbers, top to bottom.
std::string lone_numbers(const std::vector<std::string>& lines) {
  std::string numbers;
  for (const std::string& line : lines)
    if (line.find_first_not_of("0123456789") == std::string::npos)
      numbers += (numbers.empty() ? "" : " ") + line;
  return numbers;
}

class DraftPdf : public ScratchFolder {
 protected:
  void SetUp() override {
    if (!have("pdfinfo") || !have("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
    ScratchFolder::SetUp();
  }
  std::string pdf(const Draft& d, const DraftOptions& options, const std::string& name) {
    std::ostringstream out;
    DraftResult r = draw_draft(d, DraftFormat::pdf, options, out);
    EXPECT_TRUE(r.ok) << r.error;
    write_file(path(name), out.str());
    return path(name);
  }
  std::string info(const std::string& file) { return shell("pdfinfo " + shell_quoted(file)).out; }
};

// 300 threads by 300 picks at twelve cells an inch: on letter, four pages
// across by three down; on A4, narrower and longer, five across by three.
// Each page is cut after a heavy line and numbers every fourth thread and
// pick it holds.
TEST_F(DraftPdf, ALargeDraftOnLetterAndA4) {
  Draft d = point_twill(300, 300);
  DraftOptions letter, a4;
  a4.paper = PaperSize::a4;
  std::string on_letter = pdf(d, letter, "letter.pdf"), on_a4 = pdf(d, a4, "a4.pdf");
  EXPECT_NE(info(on_letter).find("Pages:           12\n"), std::string::npos) << info(on_letter);
  EXPECT_NE(info(on_letter).find("Page size:       612 x 792 pts (letter)"), std::string::npos);
  EXPECT_NE(info(on_a4).find("Pages:           15\n"), std::string::npos) << info(on_a4);
  EXPECT_NE(info(on_a4).find("Page size:       595.28 x 841.89 pts (A4)"), std::string::npos);
  EXPECT_NE(info(on_a4).find("Title:           Point twill for a table runner\n"),
            std::string::npos);

  std::vector<std::string> first = page_lines(on_letter, 1);
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(first[0], "Point twill for a table runner page 1 of 12");
  EXPECT_EQ(first[1], "300 threads, 300 picks, 8 harnesses, 8 treadles threads 1–76, picks 1–100");
  EXPECT_EQ(first[2], "4 8 12 16 20 24 28 32 36 40 44 48 52 56 60 64 68 72 76");
  EXPECT_EQ(lone_numbers(first),
            "4 8 12 16 20 24 28 32 36 40 44 48 52 56 60 64 68 72 76 80 84 88 92 96 100");

  std::vector<std::string> second = page_lines(on_letter, 2);  // on across first
  ASSERT_GE(second.size(), 3u);
  EXPECT_EQ(second[1],
            "300 threads, 300 picks, 8 harnesses, 8 treadles threads 77–152, picks 1–100");
  EXPECT_EQ(second[2], "80 84 88 92 96 100 104 108 112 116 120 124 128 132 136 140 144 148 152");

  std::vector<std::string> last = page_lines(on_letter, 12);
  ASSERT_GE(last.size(), 3u);
  EXPECT_EQ(last[0], "Point twill for a table runner page 12 of 12");
  EXPECT_EQ(last[1],
            "300 threads, 300 picks, 8 harnesses, 8 treadles threads 229–300, picks 201–300");
  EXPECT_EQ(last[2], "232 236 240 244 248 252 256 260 264 268 272 276 280 284 288 292 296 300");
  EXPECT_EQ(lone_numbers(last).substr(0, 12), "204 208 212 ");

  std::vector<std::string> a4_first = page_lines(on_a4, 1);
  ASSERT_GE(a4_first.size(), 2u);
  EXPECT_EQ(a4_first[1],
            "300 threads, 300 picks, 8 harnesses, 8 treadles threads 1–72, picks 1–108");
}

// With pick 1 at the bottom the picks' numbers go up the page, and the
// threads' numbers stand below the threading, at the foot of the draft.
TEST_F(DraftPdf, PickOneAtTheBottomNumbersUpwards) {
  DraftOptions options;
  options.pick1_bottom = true;
  std::vector<std::string> lines = page_lines(pdf(point_twill(300, 300), options, "up.pdf"), 1);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.back(), "4 8 12 16 20 24 28 32 36 40 44 48 52 56 60 64 68 72 76");
  EXPECT_EQ(lone_numbers(lines),
            "100 96 92 88 84 80 76 72 68 64 60 56 52 48 44 40 36 32 28 24 20 16 12 8 4");
}

// A draft that fits one page is one page, its cells as large as fit, at
// most a sixth of an inch, without a page count; one without a title is
// titled with its file's name; a liftplan is counted as one.
TEST_F(DraftPdf, ASmallDraftIsOnePage) {
  Draft d = point_twill(24, 16);
  d.title.clear();
  d.treadles = 0;
  d.tieup.clear();
  d.picks.assign(16, 0b1011);
  d.rising_shed = false;
  DraftOptions options;
  options.name = "runner.wif";
  EXPECT_EQ(plan_pages(d, options).cell, 12);
  std::string file = pdf(d, options, "small.pdf");
  EXPECT_NE(info(file).find("Pages:           1\n"), std::string::npos) << info(file);
  std::vector<std::string> lines = page_lines(file, 1);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "runner.wif");
  EXPECT_EQ(lines[1], "24 threads, 16 picks, 8 harnesses, a liftplan, sinking shed");
  EXPECT_EQ(lines[2], "4 8 12 16 20 24");
  EXPECT_EQ(lone_numbers(lines), "4 8 12 16");
}

// A title of bytes that are no text, or of control characters, or too long
// for the line, is still printed, as far as it goes; the page count keeps its place.
TEST_F(DraftPdf, AnyTitlePrints) {
  Draft d = point_twill(300, 20);
  d.title = "Ros\xE9path\tRoseng\xC3\xA5ng " + std::string(200, 'w');
  std::vector<std::string> lines = page_lines(pdf(d, {}, "title.pdf"), 1);
  ASSERT_FALSE(lines.empty());
  std::string start = "Ros\uFFFDpath Roseng\u00E5ng ww", end = "ww\u2026 page 1 of 4";
  ASSERT_GT(lines[0].size(), start.size() + end.size());
  EXPECT_EQ(lines[0].substr(0, start.size()), start) << lines[0];
  EXPECT_EQ(lines[0].substr(lines[0].size() - end.size()), end) << lines[0];
}

// A draft in two warp and two weft colours on random harnesses and treadles.
Draft coloured(int threads, int picks) {
  Draft d = point_twill(threads, picks);
  unsigned seed = 7;
  auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (Mask& t : d.threading) t = Mask{1} << next() % 8;
  for (Mask& p : d.picks) p = Mask{1} << next() % 8;
  for (int t = 0; t < threads; ++t)
    d.warp_colours.push_back(t % 20 < 10 ? draft::Rgb{240, 230, 200} : draft::Rgb{20, 60, 150});
  for (int p = 0; p < picks; ++p)
    d.weft_colours.push_back(p % 30 < 15 ? draft::Rgb{120, 20, 40} : draft::Rgb{0, 0, 0});
  return d;
}

// A picture read back, its pixels looked up in page coordinates: the
// colour at (x, y) is the same within one pixel either way.
bool within_a_pixel(const Png& image, int x, int y, std::uint32_t colour) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (image.at(x + dx, y + dy) == colour) return true;
  return false;
}

// The first page, as poppler renders it at 144 dots an inch, looks as the
// draft's picture does at 12 pixels a cell: at the paged cell, where a grid
// line is a twelfth of a cell, one of those is a pixel. Every cell, strip and
// grid line of the threading and the drawdown is where the picture has it, in
// its colour, within a pixel (poppler, without smoothing, draws a line of one
// pixel two wide). The numbers in the margins, set with a font, are left out.
TEST_F(DraftPdf, PagesLookAsThePictureOfTheDraft) {
  if (!have("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
  DraftOptions top, bottom, structure;
  bottom.pick1_bottom = true;
  structure.view = DraftView::structure;
  struct {
    const char* name;
    Draft draft;
    const DraftOptions& options;
  } cases[] = {{"colour", coloured(150, 80), top},
               {"pick 1 at the bottom", coloured(150, 80), bottom},
               {"structure", coloured(150, 90), structure}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PagePlan plan = plan_pages(c.draft, c.options);
    ASSERT_EQ(plan.cell, paged_cell);
    ASSERT_EQ(plan.down, 1);  // every pick on the first page, as in the picture
    ASSERT_GT(plan.across, 1);
    DraftLayout layout = lay_out_draft(c.draft, c.options);
    ASSERT_EQ(layout.pitch, 12);
    std::ostringstream picture;
    ASSERT_TRUE(draw_draft(c.draft, DraftFormat::png, c.options, picture).ok);
    Png expected(picture.str());
    ASSERT_TRUE(expected.ok());

    std::string file = pdf(c.draft, c.options, "page.pdf");
    ASSERT_EQ(shell("pdftoppm -r 144 -aa no -aaVector no -f 1 -l 1 -singlefile -png " +
                    shell_quoted(file) + " " + shell_quoted(path("page")))
                  .status,
              0);
    Png page(read_file(path("page.png")));
    ASSERT_TRUE(page.ok());
    ASSERT_EQ(page.width(), 612 * 2);
    // The draft's top-left corner on the page: the margin of half an inch,
    // and below it the title's and the counts' lines.
    const int left = 72, top_edge = 160;
    int width = (1 + plan.threads_per_page) * 12 + 1, height = (layout.rows - 1) * 12 + 1;
    int differing = 0, first_x = -1, first_y = -1;
    for (int y = 12 + 1; y < height - 1; ++y)
      for (int x = 12 + 1; x < width - 1; ++x) {
        std::uint32_t drawn = expected.at(x, y), printed = page.at(left + x, top_edge + y);
        if (!within_a_pixel(page, left + x, top_edge + y, drawn) ||
            !within_a_pixel(expected, x, y, printed))
          if (differing++ == 0) first_x = x, first_y = y;
      }
    EXPECT_EQ(differing, 0) << "first at " << first_x << "," << first_y << ": the picture has "
                            << std::hex << expected.at(first_x, first_y) << ", the page "
                            << page.at(left + first_x, top_edge + first_y);
  }
}

// Past 500 pages a draft is refused, with the way it can still be seen.
TEST(DraftPages, TooManyPagesIsRefused) {
  struct {
    int threads, picks;
    const char* error;
  } cases[] = {
      {10000, 10000,
       "too large to print (10000 threads, 10000 picks: 13900 pages); --text writes its "
       "drawdown"},
      {2000, 2000,
       "too large to print (2000 threads, 2000 picks: 560 pages); a .png or an .svg draws it as "
       "one picture"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    DraftResult r = draw_draft(point_twill(c.threads, c.picks), DraftFormat::pdf, {}, out);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.bad_input);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(out.str(), "");
  }
}

// The edges of what a draft may be: no picks at all, one thread, the widest
// loom on pages as narrow as a band of its threads.
TEST(DraftPages, DraftsAtTheEdgesPrint) {
  Draft no_picks = point_twill(2000, 0);
  Draft one_thread = point_twill(1, 1);
  Draft widest = point_twill(100, 100);
  widest.harnesses = 64;
  widest.treadles = 64;
  widest.tieup.assign(64, ~Mask{0});
  struct {
    const Draft& draft;
    int pages;
  } cases[] = {{no_picks, 27}, {one_thread, 1}, {widest, 21}};
  for (const auto& c : cases) {
    std::ostringstream out;
    DraftResult r = draw_draft(c.draft, DraftFormat::pdf, {}, out);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(plan_pages(c.draft, {}).pages(), c.pages);
    EXPECT_EQ(out.str().substr(0, 5), "%PDF-");
  }
}

}  // namespace
}  // namespace volan::tools
