#include "tools/pdf.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "tools/fonts.h"
#include "tools/test_support.h"

namespace volan::tools {
namespace {

using namespace testing;
using Lines = std::vector<std::string>;

class PrintPdf : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    if (!have("pdftotext") || !have("pdfinfo") || !have("pdftohtml"))
      GTEST_SKIP() << "poppler-utils is not installed";
  }

  // The stream as a PDF file; its path.
  std::string pdf(const std::string& stream, PaperSize paper = PaperSize::letter) {
    std::istringstream in(stream);
    std::ostringstream out;
    result_ = print_pdf(in, out, paper);
    EXPECT_TRUE(result_.ok) << result_.error;
    std::string file = path("out.pdf");
    write_file(file, out.str());
    return file;
  }

  // The text of one page as lines, read at the 80 columns inside the text
  // area (a tenth of an inch each on letter paper, 97% of that on A4), so a
  // character's column is its place in the line.
  static Lines page_text(const std::string& file, int page, PaperSize paper = PaperSize::letter) {
    bool a4 = paper == PaperSize::a4;
    // whole points
    std::string area =
        a4 ? " -fixed 6.99 -x 18 -y 71 -W 559 -H 699" : " -fixed 7.2 -x 18 -y 36 -W 576 -H 720";
    std::string p = std::to_string(page);
    Shell r = shell("pdftotext -q" + area + " -f " + p + " -l " + p + " " + file + " -");
    EXPECT_EQ(r.status, 0);
    Lines lines = lines_of(r.out);
    for (auto& line : lines)
      if (!line.empty() && line[0] == '\f') line.erase(0, 1);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  static std::string info(const std::string& file, const std::string& field) {
    std::smatch m;
    std::string text = shell("pdfinfo " + file).out;
    return std::regex_search(text, m, std::regex(field + ": *([^\n]*)")) ? m[1].str() : "";
  }

  // A real program's printer stream: its answers piped in, the printer a file.
  std::string printed_by(const std::string& program, const Lines& answers) {
    std::string input;
    for (const auto& a : answers) input += a + "\n";
    write_file(path("answers"), input);
    Shell r = shell("cd " + dir_.string() + " && VOLAN_PRINTER=stream.prn " + bin(program) +
                    " <answers >/dev/null");
    EXPECT_EQ(r.status, 0) << program;
    return read_file(path("stream.prn"));
  }

  PrintResult result_;
};

TEST_F(PrintPdf, WorkedExampleWorksheetComesBackLineByLine) {
  std::string stream =
      printed_by("YARNCALC", {"PLACEMATS", "3/1/86", "ROSEPATH", "OWN", "30",  "6",  "10",   "10",
                              "2",         "21",     "3.5",      "10",  "24",  "4",  "1708", "24",
                              "1500",      "20",     "18",       "Y",   "900", "24", "0"});
  Lines got = page_text(pdf(stream), 1);
  Lines want = lines_of(stream);
  while (!want.empty() && want.back().empty()) want.pop_back();
  EXPECT_EQ(got, want);
  ASSERT_GE(got.size(), 37u);
  EXPECT_EQ(got[0], "   MATERIALS' ESTIMATE FOR A WEAVING PROJECT");
  EXPECT_EQ(got[10], "ALLOWANCE FOR HEMS OR FRINGES  (INCHES):  6");
  EXPECT_EQ(got[36], "         TOTAL PROJECT COST=     $37.52");
  EXPECT_EQ(info(path("out.pdf"), "Pages"), "1");
}

// Each <text> element of pdftohtml's XML: its column, whether bold, its text.
struct Piece {
  int column;
  bool bold;
  std::string text;
  bool operator==(const Piece&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Piece& p) {
  return os << "{" << p.column << ", " << p.bold << ", \"" << p.text << "\"}";
}

std::vector<Piece> pieces(const std::string& file) {
  std::string xml = shell("pdftohtml -q -xml -i -stdout -zoom 1 " + file).out;
  std::regex text(R"re(<text top="\d+" left="(\d+)"[^>]*>(<b>)?([^<]*)(</b>)?</text>)re");
  std::vector<Piece> out;
  for (std::sregex_iterator i(xml.begin(), xml.end(), text), end; i != end; ++i) {
    int left = std::stoi((*i)[1]);
    out.push_back({static_cast<int>((left - 18) / 7.2 + 0.5) + 1, (*i)[2].matched, (*i)[3]});
  }
  return out;
}

TEST_F(PrintPdf, TrevalstDrawdownIsBoldInEverySecondColumn) {
  std::string stream = printed_by("TREVALST", {"4", "5", "10101", "01110", "11011", "10101", "0"});
  std::string file = pdf(stream);
  Lines text = page_text(file, 1);
  ASSERT_GE(text.size(), 8u);
  EXPECT_EQ(text[2], "DRAWDOWN");
  for (int row = 4; row < 8; ++row)
    for (int column : {2, 4, 6, 8, 10})
      EXPECT_NE(std::string("01").find(text[row][column - 1]), std::string::npos)
          << row << " " << column;
  EXPECT_EQ(text[4], " 1 0 1 0 1");

  std::vector<Piece> want = {
      {1, false, "NUMBER OF ROWS =  4"},
      {1, false, "NUMBER OF COLUMNS =  5"},
      {1, false, "DRAWDOWN"},
      {2, true, "1 0 1 0 1"},
      {2, true, "0 1 1 1 0"},
      {2, true, "1 1 0 1 1"},
      {2, true, "1 0 1 0 1"},
      {1, false, "THREADING"},
      {1, false, " 0 0 1 0 0"},
      {1, false, " 0 1 0 1 0"},
      {1, false, " 1 0 0 0 1"},
      {1, false, "TIE-UP"},
      {1, false, " 1 1 0"},
      {1, false, " 0 1 1"},
      {1, false, " 1 0 1"},
      {1, false, "TREADLING"},
      {1, false, " 1 0 0"},
      {1, false, " 0 1 0"},
      {1, false, " 0 0 1"},
      {1, false, " 1 0 0"},
  };
  EXPECT_EQ(pieces(file), want);
  Shell fonts = shell("pdffonts " + file);
  EXPECT_NE(fonts.out.find("DejaVuSansMono "), std::string::npos) << fonts.out;
  EXPECT_NE(fonts.out.find("DejaVuSansMono-Bold "), std::string::npos) << fonts.out;
}

TEST_F(PrintPdf, LinesAndPages) {
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += static_cast<char>('0' + i % 10);
  std::string sixty_one;
  for (int i = 1; i <= 61; ++i) sixty_one += "LINE " + std::to_string(i) + "\r\n";
  struct {
    std::string what, stream;
    std::vector<Lines> pages;
  } cases[] = {
      {"a 100-column line goes on at the next line",
       hundred + "\r\nNEXT\r\n",
       {{hundred.substr(0, 80), hundred.substr(80), "NEXT"}}},
      {"a form feed starts a new page", "FIRST\r\n\x0cSECOND\r\n", {{"FIRST"}, {"SECOND"}}},
      {"60 lines a page", sixty_one, {{}, {"LINE 61"}}},
      {"empty input is one blank page", "", {{}}},
      {"code page 437 comes back as Unicode",
       "\xc9\xcd\xbb \xb0\xb1\xb2\xdb \x82t\xe9 \xe1 \xf1\xf8\xfb\r\n",
       {{"╔═╗ ░▒▓█ étΘ ß ±°√"}}},
  };
  for (const auto& c : cases) {
    std::string file = pdf(c.stream);
    ASSERT_EQ(info(file, "Pages"), std::to_string(c.pages.size())) << c.what;
    for (size_t p = 0; p < c.pages.size(); ++p) {
      Lines got = page_text(file, p + 1);
      if (c.pages[p].empty()) continue;  // only the count of a full page is checked
      EXPECT_EQ(got, c.pages[p]) << c.what;
    }
  }
  Lines page1 = page_text(pdf(sixty_one), 1);
  ASSERT_EQ(page1.size(), 60u);
  EXPECT_EQ(page1[59], "LINE 60");
}

TEST_F(PrintPdf, PaperSizes) {
  EXPECT_EQ(info(pdf("A\r\n"), "Page size"), "612 x 792 pts (letter)");
  std::string a4 = pdf("  A4 PAPER\r\n", PaperSize::a4);
  EXPECT_EQ(info(a4, "Page size"), "595.28 x 841.89 pts (A4)");
  EXPECT_EQ(page_text(a4, 1, PaperSize::a4), Lines{"  A4 PAPER"});
}

// Every line of a full page, its first column and its 80th, lies a quarter
// of an inch or more inside the sheet's edges, where a printer prints it.
TEST_F(PrintPdf, AFullPageFitsInsideThePrintersMargins) {
  std::string line = "W" + std::string(78, '0') + "W";
  std::string stream;
  for (int i = 0; i < 60; ++i) stream += line + "\r\n";
  struct {
    PaperSize paper;
    double width, height;
  } sheets[] = {{PaperSize::letter, 612, 792}, {PaperSize::a4, 595.28, 841.89}};
  for (const auto& sheet : sheets) {
    std::string file = pdf(stream, sheet.paper);
    EXPECT_EQ(page_text(file, 1, sheet.paper), Lines(60, line));
    std::string boxes = shell("pdftotext -q -bbox " + file + " -").out;
    std::regex word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re");
    int words = 0;
    for (std::sregex_iterator i(boxes.begin(), boxes.end(), word), end; i != end; ++i, ++words) {
      EXPECT_GE(std::stod((*i)[1]), 18 - 0.01) << (*i)[0];
      EXPECT_GE(std::stod((*i)[2]), 18) << (*i)[0];
      EXPECT_LE(std::stod((*i)[3]), sheet.width - 18 + 0.01) << (*i)[0];
      EXPECT_LE(std::stod((*i)[4]), sheet.height - 18) << (*i)[0];
    }
    EXPECT_EQ(words, 60);
  }
}

TEST_F(PrintPdf, OtherPrinterCommandsPrintNothingAndAreCounted) {
  std::string file =
      pdf("\x1b@A\x1b"
          "EB\x1b"
          "FC\x1b"
          "4D\r\n");
  EXPECT_EQ(result_.other_escapes, 2);
  EXPECT_EQ(page_text(file, 1), Lines{"ABCD"});
}

// Hostile streams: a PDF's pages are bounded, and striking a cell over and
// over adds nothing once the cell holds what was struck.
TEST_F(PrintPdf, FormFeedsBeyondTheLastPageAreRefused) {
  std::istringstream last(std::string(most_pages - 1, '\x0c') + "END\r\n");
  std::ostringstream out;
  PrintResult fits = print_pdf(last, out, PaperSize::letter);
  EXPECT_TRUE(fits.ok) << fits.error;
  EXPECT_EQ(fits.pages, most_pages);
  std::istringstream beyond(std::string(most_pages, '\x0c') + "END\r\n");
  std::ostringstream refused;
  PrintResult over = print_pdf(beyond, refused, PaperSize::letter);
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.error, "has more than 10000 pages");
}

TEST_F(PrintPdf, ACellStruckOverAndOverKeepsEachStrikeOnce) {
  std::string same, many;
  for (int i = 0; i < 20000; ++i) same += "A\b";
  for (int i = 0; i < 2000; ++i) many += static_cast<char>('A' + i % 26) + std::string("\b");
  std::string file = pdf(same + "\r\n");
  Shell text = shell("pdftotext -q -raw " + file + " -");
  EXPECT_EQ(text.out, "A\n\f");
  EXPECT_LT(read_file(file).size(), 20000u);
  text = shell("pdftotext -q -raw " + pdf(many + "\r\n") + " -");
  std::string struck;
  for (char c : text.out)
    if (c >= 'A' && c <= 'Z') struck += c;
  EXPECT_EQ(struck, "ABCDEFGHIJKLMNOP");  // the first 16 kept
}

// cairo's and fontconfig's caches let go once every test has drawn.
class ReleaseFonts : public ::testing::Environment {
 public:
  void TearDown() override { release_fonts(); }
};
const auto* const release_fonts_at_the_end = ::testing::AddGlobalTestEnvironment(new ReleaseFonts);

}  // namespace
}  // namespace volan::tools
