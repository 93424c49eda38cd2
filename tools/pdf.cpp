#include "tools/pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "console/screen/cp437.h"
#include "printout/page.h"
#include "tools/cairo_stream.h"
#include "tools/fonts.h"

namespace volan::tools {

namespace {

constexpr double points_per_inch = 72;
// The least margin left at each side: most printers print no nearer the edge.
constexpr double least_margin = points_per_inch / 4;
constexpr double tenth_inch = points_per_inch / 10;
constexpr double sixth_inch = points_per_inch / 6;

// The sheet and the text on it, in points. On letter paper a character is a
// tenth of an inch wide and a line a sixth of an inch high (10 characters, 6
// lines per inch); the 8 inches of 80 columns would leave A4 paper a margin
// of 3.4 mm, nearer the edge than most printers print, so there the whole
// text is a little smaller (97%), to a margin of a quarter of an inch.
struct Sheet {
  double width, height;
  double column_width, line_height;
};
Sheet sheet_of(PaperSize paper) {
  Sheet sheet = paper == PaperSize::a4 ? Sheet{595.28, 841.89, 0, 0} : Sheet{612, 792, 0, 0};
  double scale = std::min(1.0, (sheet.width - 2 * least_margin) / (page_columns * tenth_inch));
  sheet.column_width = tenth_inch * scale;
  sheet.line_height = sixth_inch * scale;
  return sheet;
}

// One face of the font, sized so a character is exactly a tenth of an inch
// wide, with the glyph of every code page 437 character looked up once.
struct Face {
  cairo_scaled_font_t* font = nullptr;
  std::array<unsigned long, 256> glyph{};
  std::array<std::string, 256> utf8;

  ~Face() {
    if (font) cairo_scaled_font_destroy(font);
  }
  // `height`: the glyphs' height as a part of their usual height.
  bool load(bool bold, double column_width, std::string& error, double height = 1) {
    cairo_font_face_t* face = monospace_face(bold, error);
    if (!face) return false;
    cairo_matrix_t unit, identity;
    cairo_matrix_init_identity(&identity);
    cairo_matrix_init_scale(&unit, 1, 1);
    // Unhinted metrics: hinting would round the advance at the probe's size of 1.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_scaled_font_t* probe = cairo_scaled_font_create(face, &unit, &identity, options);
    cairo_text_extents_t m;
    cairo_scaled_font_text_extents(probe, "M", &m);
    cairo_scaled_font_destroy(probe);
    double size = column_width / m.x_advance;
    cairo_matrix_t scale;
    cairo_matrix_init_scale(&scale, size, size * height);
    font = cairo_scaled_font_create(face, &scale, &identity, options);
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
    if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
      error = "the font cannot be used";
      return false;
    }
    for (int ch = 32; ch < 256; ++ch) {
      utf8[ch] = cp437_utf8(static_cast<std::uint8_t>(ch));
      cairo_glyph_t* glyphs = nullptr;
      int count = 0;
      cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8[ch].data(), utf8[ch].size(), &glyphs,
                                       &count, nullptr, nullptr, nullptr);
      glyph[ch] = count > 0 ? glyphs[0].index : 0;
      cairo_glyph_free(glyphs);
    }
    return true;
  }
};

// A run of characters on one line in one face, with the text they stand for,
// so a reader of the PDF gets the line back.
class Run {
 public:
  void add(const Face& face, std::uint8_t ch, double x, double y) {
    const std::string& text = face.utf8[ch];
    text_ += text;
    glyphs_.push_back({face.glyph[ch], x, y});
    clusters_.push_back({static_cast<int>(text.size()), 1});
  }
  bool empty() const { return glyphs_.empty(); }
  void show(cairo_t* cr, const Face& face) {
    if (empty()) return;
    cairo_set_scaled_font(cr, face.font);
    cairo_show_text_glyphs(cr, text_.data(), text_.size(), glyphs_.data(), glyphs_.size(),
                           clusters_.data(), clusters_.size(), cairo_text_cluster_flags_t(0));
    text_.clear();
    glyphs_.clear();
    clusters_.clear();
  }

 private:
  std::string text_;
  std::vector<cairo_glyph_t> glyphs_;
  std::vector<cairo_text_cluster_t> clusters_;
};

class Typesetter {
 public:
  Typesetter(cairo_t* cr, const Face& book, const Face& bold, Sheet sheet)
      : cr_(cr), book_(book), bold_(bold), column_(sheet.column_width) {
    column_width_ = sheet.column_width;
    line_height_ = sheet.line_height;
    left_ = (sheet.width - page_columns * column_width_) / 2;
    top_ = (sheet.height - page_lines * line_height_) / 2;
  }

  // Each line is one run per change of face, its blanks included, starting
  // at the first column; a character struck over another is a run of its own.
  // Lines at the spacing the stream set (ESC 0, 2, 3), each at its place.
  void page(const printout::Page& page) {
    std::vector<std::vector<const printout::Glyph*>> lines(printout::most_lines(page_lines));
    for (const printout::Glyph& g : page.glyphs) lines[g.line].push_back(&g);
    for (const auto& line : lines)
      if (!line.empty()) set_line(line, line.front()->y);
    cairo_show_page(cr_);
  }

 private:
  // Lines set closer than the font's letters are tall (ESC 3 n below 30/216
  // inch) are set in letters three quarters as tall, as the dots of a
  // printer's letters stay within such a line.
  static constexpr int short_spacing = 30;
  static constexpr double short_height = 0.75;
  void set_line(const std::vector<const printout::Glyph*>& glyphs, int y_units) {
    if (glyphs.empty()) return;
    if (glyphs.front()->spacing < short_spacing) {
      if (!short_book_.font) {
        std::string ignored;
        if (!short_book_.load(false, column_, ignored, short_height) ||
            !short_bold_.load(true, column_, ignored, short_height))
          return;
      }
      return set_line(glyphs, y_units, short_book_, short_bold_);
    }
    set_line(glyphs, y_units, book_, bold_);
  }
  void set_line(const std::vector<const printout::Glyph*>& glyphs, int y_units, const Face& book_,
                const Face& bold_) {
    // The page holds each strike of a cell once, at most printout::most_strikes.
    std::array<const printout::Glyph*, page_columns> first{};
    std::vector<const printout::Glyph*> over;
    int last = -1;
    for (const printout::Glyph* g : glyphs) {
      auto& cell = first[g->column];
      if (!cell)
        cell = g;
      else
        over.push_back(g);
      if (g->column > last) last = g->column;
    }
    // The baseline three quarters of the way down a line of 1/6 inch.
    double y = top_ + (y_units / double(printout::sixth_inch_units) + 0.75) * line_height_;
    Run run;
    bool bold = false;
    for (int col = 0; col <= last; ++col) {
      const printout::Glyph* g = first[col];
      if (g && g->bold != bold) {
        run.show(cr_, bold ? bold_ : book_);
        bold = g->bold;
      }
      run.add(bold ? bold_ : book_, g ? g->ch : ' ', x_of(col), y);
    }
    run.show(cr_, bold ? bold_ : book_);
    for (const printout::Glyph* g : over) {
      run.add(g->bold ? bold_ : book_, g->ch, x_of(g->column), y);
      run.show(cr_, g->bold ? bold_ : book_);
    }
  }
  double x_of(int column) const { return left_ + column * column_width_; }

  cairo_t* cr_;
  const Face& book_;
  const Face& bold_;
  double column_;
  Face short_book_, short_bold_;  // loaded at the first line that needs them
  double column_width_, line_height_;
  double left_, top_;
};

}  // namespace

PrintResult print_pdf(std::istream& in, std::ostream& out, PaperSize paper) {
  PrintResult result;
  Sheet sheet = sheet_of(paper);
  Face book, bold;
  if (!book.load(false, sheet.column_width, result.error) ||
      !bold.load(true, sheet.column_width, result.error))
    return result;

  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(write_to_stream, &out, sheet.width, sheet.height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "volan-print");
  cairo_t* cr = cairo_create(surface);
  Typesetter setter(cr, book, bold, sheet);
  int set = 0;
  printout::PageSetter pages({page_columns, page_lines}, [&](const printout::Page& p) {
    if (set++ < most_pages) setter.page(p);
  });

  // Once the PDF has failed (its output cannot be written), the rest of the
  // stream is not set in vain.
  std::vector<char> buffer(1 << 16);
  while (in && set <= most_pages && cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
    in.read(buffer.data(), buffer.size());
    pages.feed({buffer.data(), static_cast<std::size_t>(in.gcount())});
  }
  bool read = !in.bad();
  if (set <= most_pages) pages.finish();
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);

  if (!read) {
    result.error = "cannot be read";
  } else if (set > most_pages) {
    result.error = "has more than " + std::to_string(most_pages) + " pages";
  } else if (status != CAIRO_STATUS_SUCCESS) {
    result.bad_output = status == CAIRO_STATUS_WRITE_ERROR;
    result.error = cairo_failure(status, "the PDF");
  } else {
    result.ok = true;
    result.pages = pages.pages();
    result.other_escapes = pages.other_escapes();
  }
  return result;
}

}  // namespace volan::tools
