// Laying out any printer stream. Every character lands on the paper (inside
// 80 columns and the page's length), a cell keeps each character in each face
// once and at most most_strikes, no more characters come out than bytes
// went in, and feeding the stream in pieces (the input's first byte gives
// their size) lays it out exactly as feeding it whole.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "printout/page.h"

using namespace volan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t piece = data[0] % 64 + 1;
  std::string_view bytes = fuzz::as_text(data + 1, size - 1);
  const printout::Paper paper{80, 60};

  printout::Printout whole = printout::interpret(bytes, paper);
  FUZZ_CHECK(!whole.pages.empty());
  std::size_t glyphs = 0;
  for (const printout::Page& page : whole.pages) {
    std::vector<long> strikes;  // cell and character, bold 256 more
    for (const printout::Glyph& g : page.glyphs) {
      FUZZ_CHECK(g.column >= 0 && g.column < paper.width);
      // Lines set closer than six to the inch (ESC 0, ESC 3 n) put more of
      // them on a page, each still starting on it.
      FUZZ_CHECK(g.line >= 0 && g.line < printout::most_lines(paper.lines));
      FUZZ_CHECK(g.y >= 0 && g.y < paper.lines * printout::sixth_inch_units);
      FUZZ_CHECK(g.ch > ' ');
      strikes.push_back((g.line * paper.width + g.column) * 512L + g.ch + (g.bold ? 256 : 0));
    }
    std::sort(strikes.begin(), strikes.end());
    for (std::size_t i = 0; i < strikes.size(); ++i) {
      FUZZ_CHECK(i == 0 || strikes[i] != strikes[i - 1]);
      if (i >= printout::most_strikes)
        FUZZ_CHECK(strikes[i] / 512 != strikes[i - printout::most_strikes] / 512);
    }
    glyphs += page.glyphs.size();
  }
  FUZZ_CHECK(glyphs <= bytes.size());
  FUZZ_CHECK(whole.other_escapes >= 0 &&
             static_cast<std::size_t>(whole.other_escapes) <= bytes.size());

  std::vector<printout::Page> pieces;
  printout::PageSetter setter(paper, [&](const printout::Page& p) { pieces.push_back(p); });
  for (std::size_t at = 0; at < bytes.size(); at += piece) setter.feed(bytes.substr(at, piece));
  setter.finish();
  FUZZ_CHECK(pieces.size() == whole.pages.size());
  FUZZ_CHECK(setter.other_escapes() == whole.other_escapes);
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const auto& a = pieces[p].glyphs;
    const auto& b = whole.pages[p].glyphs;
    FUZZ_CHECK(a.size() == b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
      FUZZ_CHECK(a[i].ch == b[i].ch && a[i].column == b[i].column && a[i].line == b[i].line &&
                 a[i].bold == b[i].bold);
  }

  // With no right margin the head's column is the console's print column.
  printout::PrintHead head;
  long column = 0;
  bool escape = false, spacing = false;  // after ESC; after ESC 3, its spacing
  for (char c : bytes) {
    auto byte = static_cast<std::uint8_t>(c);
    head.feed(byte);
    if (spacing)
      spacing = false;
    else if (escape)
      escape = false, spacing = byte == '3';
    else if (byte == 8)
      column = column > 0 ? column - 1 : 0;
    else if (byte == 13 || byte == 10)
      column = 0;
    else if (byte == 27)
      escape = true;
    else if (byte >= 32)
      ++column;
    FUZZ_CHECK(head.column() == column);
  }
  return 0;
}
