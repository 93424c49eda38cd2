#include "editor/printout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

#include "console/testing/temp_folder.h"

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
  d.tieup = {0b0011, 0b0110, 0b1100, 0b1001};
  for (int p = 0; p < 12; ++p) d.picks.push_back(Mask{1} << (p % 4));
  // A navy stripe of ten threads in a natural warp; a red weft, then olive.
  for (int t = 0; t < 100; ++t)
    d.warp_colours.push_back(t >= 20 && t < 30 ? draft::Rgb{0, 0, 128} : draft::Rgb{240, 234, 214});
  for (int p = 0; p < 12; ++p)
    d.weft_colours.push_back(p < 8 ? draft::Rgb{200, 0, 0} : draft::Rgb{128, 128, 0});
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

// The text between the escapes that set the line spacing and set it back.
std::string between_escapes(const std::string& text) {
  EXPECT_EQ(text.substr(0, 3),
            "\x1b"
            "3\x16");
  EXPECT_EQ(text.substr(text.size() - 3),
            "\x1b"
            "2\n");
  return text.substr(3, text.size() - 6) + "\n";
}

TEST(DraftPrintout, AHundredThreadsInStripsOfSixty) {
  std::string text = between_escapes(draft_printout(hundred_threads()));
  const std::string first_lines =
      "TWILL SCARF\n"
      "100 THREADS, 12 PICKS, 4 HARNESSES, 4 TREADLES\n"
      "COLOURS: A 240,234,214 NATURAL   B 0,0,128 NAVY   C 200,0,0   D 128,128,0 OLIVE\n"
      "\n"
      "THREADS 1 TO 60\n"
      "      1       10        20        30        40        50        60 1234\n"
      "      AAAAAAAAAAAAAAAAAAAABBBBBBBBBBAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"
      "    4 ...X...X...X...X...X...X...X...X...X...X...X...X...X...X...X ..XX\n"
      "    3 ..X...X...X...X...X...X...X...X...X...X...X...X...X...X...X. .XX.\n"
      "    2 .X...X...X...X...X...X...X...X...X...X...X...X...X...X...X.. XX..\n"
      "    1 X...X...X...X...X...X...X...X...X...X...X...X...X...X...X... X..X\n"
      "\n"
      "    1 XX..XX..XX..XX..XX..XX..XX..XX..XX..XX..XX..XX..XX..XX..XX.. X... C\n"
      "      .XX..XX..XX..XX..XX..XX..XX..XX..XX..XX..XX..XX..XX..XX..XX. .X.. C\n";
  EXPECT_EQ(text.substr(0, first_lines.size()), first_lines);
  std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 45u);  // one page
  EXPECT_EQ(lines[21], "   10 .XX..XX..XX..XX..XX..XX..XX..XX..XX..XX..XX..XX..XX..XX..XX. .X.. D");
  EXPECT_EQ(lines[25], "THREADS 61 TO 100");
  EXPECT_EQ(lines[26], "      61      70        80        90       100 1234");
  EXPECT_EQ(lines[44], "      X..XX..XX..XX..XX..XX..XX..XX..XX..XX..X ...X D");
}

// A marked range prints only its threads, or only its picks.
TEST(DraftPrintout, AMarkedRangeOnly) {
  std::vector<std::string> threads =
      lines_of(between_escapes(draft_printout(hundred_threads(), Range{Axis::threads, 20, 29})));
  EXPECT_EQ(threads[2], "THREADS 21 TO 30 OF 100");
  EXPECT_EQ(threads[5], "THREADS 21 TO 30");
  EXPECT_EQ(threads[6], "      21      30 1234");
  EXPECT_EQ(threads[7], "      BBBBBBBBBB");
  EXPECT_EQ(threads[13], "    1 XX..XX..XX X... C");
  EXPECT_EQ(threads.size(), 25u);
  std::vector<std::string> picks =
      lines_of(between_escapes(draft_printout(hundred_threads(), Range{Axis::picks, 8, 11})));
  EXPECT_EQ(picks[2], "PICKS 9 TO 12 OF 12");
  EXPECT_EQ(picks[13].substr(0, 12), "    9 XX..XX");
  EXPECT_EQ(picks[14].substr(0, 12), "   10 .XX..X");
  EXPECT_EQ(picks[16].substr(0, 12), "      X..XX.");
  EXPECT_EQ(picks[17], "");
  EXPECT_EQ(picks[18], "THREADS 61 TO 100");
}

// A range's first thread is numbered over it, unless its number would run
// into the ten after it: then the ten alone (28 and 30 had printed "230").
TEST(DraftPrintout, TheFirstThreadsNumberNeverRunsIntoTheNextTen) {
  struct Case {
    int first, last;
    const char* numbers;
  };
  for (const Case& c : std::initializer_list<Case>{{20, 29, "      21      30 1234"},
                                                   {25, 39, "      26 30        40 1234"},
                                                   {26, 39, "        30        40 1234"},
                                                   {27, 39, "       30        40 1234"},
                                                   {28, 39, "      30        40 1234"},
                                                   {29, 39, "      30       40 1234"},
                                                   {96, 99, "       100 1234"},
                                                   {97, 99, "      100 1234"},
                                                   {8, 9, "      10 1234"}}) {
    std::vector<std::string> lines = lines_of(
        between_escapes(draft_printout(hundred_threads(), Range{Axis::threads, c.first, c.last})));
    EXPECT_EQ(lines[6], c.numbers) << "threads " << c.first + 1 << " to " << c.last + 1;
  }
}

// Whatever the draft, every page holds at most its lines of at most 80
// characters, and the drawdown read back from the strips is the cloth.
TEST(DraftPrintout, PagesAndLinesStayWithinBoundsAndTheStripsHoldTheCloth) {
  std::mt19937 rng(3);
  struct Size {
    int threads, picks, harnesses, treadles;
  };
  for (Size s : {Size{1, 1, 1, 1}, Size{61, 130, 8, 10}, Size{245, 70, 64, 64},
                 Size{120, 59, 16, 0}, Size{0, 0, 4, 4}}) {
    Draft d;
    d.title =
        "A \x1b[2J TITLE WELL PAST THE EIGHTY COLUMNS OF A PRINTED LINE, SO THAT IT WOULD WRAP IF "
        "NOT CUT";
    d.harnesses = s.harnesses;
    d.treadles = s.treadles;
    Mask harnesses = s.harnesses == 64 ? ~Mask{0} : (Mask{1} << s.harnesses) - 1;
    int columns = s.treadles ? s.treadles : s.harnesses;
    Mask treadles = columns == 64 ? ~Mask{0} : (Mask{1} << columns) - 1;
    for (int t = 0; t < s.threads; ++t) d.threading.push_back(rng() & rng() & harnesses);
    for (int k = 0; k < s.treadles; ++k) d.tieup.push_back(rng() & harnesses);
    for (int p = 0; p < s.picks; ++p) d.picks.push_back(rng() & rng() & treadles);
    std::string text = between_escapes(draft_printout(d));
    std::vector<std::vector<int>> woven(s.picks, std::vector<int>(s.threads, -1));
    int first = -1, count = 0, pick = 0;
    for (const std::string& page : pages_of(text)) {
      std::vector<std::string> lines = lines_of(page);
      EXPECT_LE(lines.size(), static_cast<std::size_t>(printout_page_lines));
      for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 80u) << line;
        for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f);
        if (line.rfind("THREADS ", 0) == 0 && line.find(" OF ") == std::string::npos) {
          int from = std::stoi(line.substr(8)) - 1;
          if (from != first) pick = 0;  // a new strip, not its heading again
          first = from;
          count = std::stoi(line.substr(line.find(" TO ") + 4)) - from;
        } else if (first >= 0 && static_cast<int>(line.size()) == 6 + count + 1 + columns + 2 &&
                   line[line.size() - 2] == ' ') {
          for (int c = 0; c < count; ++c) woven[pick][first + c] = line[6 + c] == 'X';
          ++pick;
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

// A picture of the page as pdftoppm makes it (a PGM of grey levels).
struct Grey {
  int width = 0, height = 0;
  std::string pixels;
  bool ink(int x, int y) const {
    return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]) < 128;
  }
};
Grey read_pgm(const std::string& bytes) {
  Grey g;
  std::istringstream in(bytes);
  std::string magic;
  int most = 0;
  in >> magic >> g.width >> g.height >> most;
  in.get();
  if (magic != "P5" || most != 255) return {};
  g.pixels.assign(std::istreambuf_iterator<char>(in), {});
  if (g.pixels.size() < static_cast<std::size_t>(g.width) * g.height) return {};
  return g;
}

// The centres of the glyphs as large as a letter (dots left out).
std::vector<std::pair<double, double>> glyph_centres(const Grey& g) {
  std::vector<std::pair<double, double>> out;
  std::vector<char> seen(g.pixels.size(), 0);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      if (!g.ink(x, y) || seen[y * g.width + x]) continue;
      int x0 = x, x1 = x, y0 = y, y1 = y;
      std::vector<std::pair<int, int>> todo{{x, y}};
      seen[y * g.width + x] = 1;
      while (!todo.empty()) {
        auto [cx, cy] = todo.back();
        todo.pop_back();
        x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          int nx = cx + dx, ny = cy + dy;
          if (nx < 0 || ny < 0 || nx >= g.width || ny >= g.height) continue;
          if (!g.ink(nx, ny) || seen[ny * g.width + nx]) continue;
          seen[ny * g.width + nx] = 1;
          todo.push_back({nx, ny});
        }
      }
      if (y1 - y0 >= 10 && x1 - x0 >= 8) out.push_back({(x0 + x1) / 2.0, (y0 + y1) / 2.0});
    }
  return out;
}

// The height of a crossing over its width on the printed page, measured
// on the glyphs of a plain weave's printout.
double crossing_aspect(const std::string& stream, const std::string& folder) {
  std::string prn;
  for (char c : stream) prn += c == '\n' ? std::string("\r\n") : std::string(1, c);
  test_support::write_file(folder + "/in.prn", prn);
  const char* bin = std::getenv("VOLAN_BIN");
  std::string run = std::string(bin) + "/volan-print " + folder + "/in.prn -o " + folder +
                    "/out.pdf && pdftoppm -r 216 -gray -f 1 -l 1 -singlefile " + folder +
                    "/out.pdf " + folder + "/page";
  if (std::system(run.c_str()) != 0) return 0;
  Grey g = read_pgm(test_support::read_file(folder + "/page.pgm"));
  std::vector<std::pair<double, double>> xs = glyph_centres(g);
  // The lines of glyphs: a character's width is the least step along the
  // fullest (the warp's letters, one to a thread), a line's height the
  // usual step from one full line to the next (the threading's and the
  // drawdown's rows).
  std::sort(xs.begin(), xs.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  struct Line {
    double y = 0;
    std::vector<double> x;
  };
  std::vector<Line> lines;
  for (auto [x, y] : xs) {
    if (lines.empty() || y - lines.back().y / lines.back().x.size() > 5) lines.push_back({});
    lines.back().y += y;
    lines.back().x.push_back(x);
  }
  for (Line& l : lines) l.y /= static_cast<double>(l.x.size());
  auto fullest = std::max_element(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    return a.x.size() < b.x.size();
  });
  std::vector<double> along = fullest->x;
  std::sort(along.begin(), along.end());
  double across = 1e9;
  for (std::size_t i = 1; i < along.size(); ++i)
    if (along[i] - along[i - 1] > 5) across = std::min(across, along[i] - along[i - 1]);
  std::vector<double> tops, steps;
  for (const Line& l : lines)
    if (l.x.size() >= 10) tops.push_back(l.y);
  for (std::size_t i = 1; i < tops.size(); ++i)
    if (tops[i] - tops[i - 1] > 5) steps.push_back(tops[i] - tops[i - 1]);
  std::sort(steps.begin(), steps.end());
  if (steps.empty()) return 0;
  return steps[steps.size() / 2] / across;
}

// Printed through volan-print, a crossing is about square: lines 22/216
// inch apart at ten characters to the inch (at the printer's own six lines
// to the inch it would be 1.67 times as tall as wide).
TEST(DraftPrintout, ACrossingIsAboutSquareOnThePdfPage) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftoppm";
  const char* bin = std::getenv("VOLAN_BIN");
  if (!bin || !std::filesystem::exists(std::string(bin) + "/volan-print"))
    GTEST_SKIP() << "volan-print is not built";
  Draft plain;
  plain.title = "PLAIN";
  plain.harnesses = 2;
  plain.treadles = 2;
  plain.tieup = {0b01, 0b10};
  for (int t = 0; t < 40; ++t) plain.threading.push_back(Mask{1} << (t % 2));
  for (int p = 0; p < 20; ++p) plain.picks.push_back(Mask{1} << (p % 2));
  std::string folder = ::testing::TempDir() + "volan-aspect-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  std::string text = draft_printout(plain);
  double square = crossing_aspect(text, folder);
  RecordProperty("aspect", std::to_string(square));
  EXPECT_GT(square, 0.95);
  EXPECT_LT(square, 1.10);
  double tall = crossing_aspect(text.substr(3), folder);  // the spacing not set
  RecordProperty("aspect_at_six_lines", std::to_string(tall));
  EXPECT_GT(tall, 1.55);
  EXPECT_LT(tall, 1.80);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace volan::editor
