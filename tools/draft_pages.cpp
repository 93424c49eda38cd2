#include "tools/draft_pages.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "os/utf8.h"
#include "tools/cairo_stream.h"
#include "tools/draft_drawing.h"
#include "tools/fonts.h"

namespace volan::tools {

namespace {

constexpr double margin = 36;  // half an inch round the page
constexpr double title_size = 14, counts_size = 10;
// The title's line, the counts' line and a gap before the draft.
constexpr double header_height = 2 * title_size + 16;
// The layout is drawn in units of a twelfth of a cell, so its one-unit grid
// lines are a twelfth of a cell wide.
constexpr int units_a_cell = 12;
// DejaVu Sans Mono's advance, in ems.
constexpr double digit_width = 0.602;
constexpr double largest_number_size = 8;

struct Paper {
  double width, height;
};
Paper paper_of(PaperSize paper) {
  return paper == PaperSize::a4 ? Paper{595.28, 841.89} : Paper{612, 792};
}

int digits(int n) {
  int count = 1;
  for (; n >= 10; n /= 10) ++count;
  return count;
}

// The numbers' size at a cell, and the room right of the draft for the
// picks' numbers at the largest size.
double number_size(double cell) { return std::clamp(cell, 5.0, largest_number_size); }
double pick_number_room(const draft::Draft& d) {
  return digits(std::max(d.pick_count(), 1)) * digit_width * largest_number_size + 3;
}

// The text as valid UTF-8 on one line: a byte of no character becomes
// U+FFFD, a control character a blank.
std::string printable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char first = byte(i);
    int length = first < 0x80                    ? 1
                 : first >= 0xC2 && first < 0xE0 ? 2
                 : first >= 0xE0 && first < 0xF0 ? 3
                 : first >= 0xF0 && first < 0xF5 ? 4
                                                 : 0;
    char32_t c = length == 1   ? first
                 : length == 2 ? first & 0x1F
                 : length == 3 ? first & 0x0F
                               : first & 0x07;
    bool ok = length > 0 && i + length <= text.size();
    for (int k = 1; ok && k < length; ++k) {
      ok = (byte(i + k) & 0xC0) == 0x80;
      c = c << 6 | (byte(i + k) & 0x3F);
    }
    // No overlong forms, surrogates or code points past U+10FFFF.
    if (ok && ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
               (c >= 0xD800 && c < 0xE000)))
      ok = false;
    if (!ok) {
      os::append_utf8(out, U'\uFFFD');
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) c = U' ';
    os::append_utf8(out, c);
    i += length;
  }
  return out;
}

std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "300 threads, 200 picks, 8 harnesses, 10 treadles"
std::string counts_of(const draft::Draft& d) {
  std::string text =
      counted(d.threads(), "thread", "threads") + ", " + counted(d.pick_count(), "pick", "picks") +
      ", " + counted(d.harnesses, "harness", "harnesses") + ", " +
      (d.liftplan() ? std::string("a liftplan") : counted(d.treadles, "treadle", "treadles"));
  if (!d.rising_shed) text += ", sinking shed";
  return text;
}

// "threads 81–160" (an en dash), or "thread 161" alone.
std::string range_of(const char* one, const char* many, int first, int count) {
  if (count == 1) return std::string(one) + " " + std::to_string(first + 1);
  return std::string(many) + " " + std::to_string(first + 1) + "\u2013" +
         std::to_string(first + count);
}

class PageSetter {
 public:
  PageSetter(cairo_t* cr, const draft::Draft& d, const DraftOptions& options, const PagePlan& plan,
             cairo_font_face_t* book, cairo_font_face_t* bold)
      : cr_(cr),
        d_(d),
        options_(options),
        plan_(plan),
        book_(book),
        bold_(bold),
        paper_(paper_of(options.paper)),
        structure_(shows_structure(d, options.view)) {
    title_ = printable(d.title.empty() ? options.name : d.title);
  }

  void page(int across, int down) {
    DraftWindow w;
    w.first_thread = across * plan_.threads_per_page;
    w.threads = std::min(plan_.threads_per_page, d_.threads() - w.first_thread);
    w.first_pick = down * plan_.picks_per_page;
    w.picks = std::min(plan_.picks_per_page, d_.pick_count() - w.first_pick);
    DraftLayout l = lay_out_window(d_, w, !structure_, options_.pick1_bottom);
    l.pitch = units_a_cell;
    header(across + down * plan_.across + 1, w);
    double x0 = margin, y0 = margin + header_height;
    cairo_save(cr_);
    cairo_translate(cr_, x0, y0);
    cairo_scale(cr_, plan_.cell / units_a_cell, plan_.cell / units_a_cell);
    VectorCanvas canvas(cr_, true);
    draw_parts(d_, l, structure_, canvas);
    cairo_restore(cr_);
    numbers(l, x0, y0);
    cairo_show_page(cr_);
  }

 private:
  enum class Align { left, right, centre };
  double width_of(const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr_, text.c_str(), &e);
    return e.x_advance;
  }
  void text(cairo_font_face_t* face, double size, double x, double y, const std::string& t,
            Align align) {
    cairo_set_font_face(cr_, face);
    cairo_set_font_size(cr_, size);
    double w = width_of(t);
    cairo_move_to(cr_, align == Align::left ? x : align == Align::right ? x - w : x - w / 2, y);
    cairo_show_text(cr_, t.c_str());
  }
  // The text cut to `room` points, "…" ending what was cut.
  std::string fitted(cairo_font_face_t* face, double size, std::string t, double room) {
    cairo_set_font_face(cr_, face);
    cairo_set_font_size(cr_, size);
    if (width_of(t) <= room) return t;
    while (!t.empty() && width_of(t + "\u2026") > room) {
      t.pop_back();
      while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
      if (!t.empty() && static_cast<unsigned char>(t.back()) >= 0xC0) t.pop_back();
    }
    return t + "\u2026";
  }

  void header(int page, const DraftWindow& w) {
    cairo_set_source_rgb(cr_, 0, 0, 0);
    double left = margin, right = paper_.width - margin;
    double title_line = margin + title_size, counts_line = title_line + counts_size + 6;
    std::string of_pages;
    if (plan_.pages() > 1) {
      of_pages = "page " + std::to_string(page) + " of " + std::to_string(plan_.pages());
      text(book_, counts_size, right, title_line, of_pages, Align::right);
      text(book_, counts_size, right, counts_line,
           range_of("thread", "threads", w.first_thread, w.threads) + ", " +
               range_of("pick", "picks", w.first_pick, w.picks),
           Align::right);
    }
    double room = right - left - (of_pages.empty() ? 0 : width_of(of_pages) + 18);
    if (!title_.empty())
      text(bold_, title_size, left, title_line, fitted(bold_, title_size, title_, room),
           Align::left);
    text(book_, counts_size, left, counts_line, counts_of(d_), Align::left);
  }

  // Every heavy line's thread above the threading (below it, with pick 1 at
  // the bottom), and its pick right of the treadling; every other heavy line
  // where the numbers would run together.
  void numbers(const DraftLayout& l, double x0, double y0) {
    double c = plan_.cell, size = number_size(c);
    cairo_set_font_face(cr_, book_);
    cairo_set_font_size(cr_, size);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    const DraftWindow& w = l.window;
    int step = l.heavy_every;
    while (digits(d_.threads()) * digit_width * size + 2 > step * c) step *= 2;
    // In the margin cell beside the outermost part.
    double thread_line = l.pick1_bottom ? y0 + (l.rows - 1) * c + 1 + 0.73 * size : y0 + c - 1;
    for (int n = (w.first_thread / step + 1) * step; n <= w.first_thread + w.threads; n += step)
      text(book_, size, x0 + (l.drawdown_column + n - 1 - w.first_thread + 0.5) * c, thread_line,
           std::to_string(n), Align::centre);
    int pick_step = l.heavy_every;
    while (pick_step * c < 1.2 * size) pick_step *= 2;
    double pick_x = x0 + (l.columns - 1) * c + 2;
    for (int n = (w.first_pick / pick_step + 1) * pick_step; n <= w.first_pick + w.picks;
         n += pick_step)
      text(book_, size, pick_x, y0 + (l.pick_row(n - 1 - w.first_pick) + 0.5) * c + 0.36 * size,
           std::to_string(n), Align::left);
  }

  cairo_t* cr_;
  const draft::Draft& d_;
  const DraftOptions& options_;
  const PagePlan& plan_;
  cairo_font_face_t* book_;
  cairo_font_face_t* bold_;
  Paper paper_;
  bool structure_;
  std::string title_;
};

// A window's side cut at a heavy line: as many as fit, a multiple of
// `heavy` where more than that many fit and not all.
int per_page(int fit, int all, int heavy) {
  if (fit < 1) return 0;
  if (fit >= all) return std::max(all, 1);
  return fit >= heavy ? fit / heavy * heavy : fit;
}

}  // namespace

PagePlan plan_pages(const draft::Draft& d, const DraftOptions& options) {
  PagePlan plan;
  Paper paper = paper_of(options.paper);
  double width = paper.width - 2 * margin - pick_number_room(d);
  double height = paper.height - 2 * margin - header_height;
  DraftLayout whole = lay_out_window(d, {0, d.threads(), 0, d.pick_count()},
                                     !shows_structure(d, options.view), options.pick1_bottom);
  double fit = std::min(width / whole.columns, height / whole.rows);
  if (fit >= paged_cell) {
    plan.cell = std::min(fit, largest_page_cell);
    plan.threads_per_page = d.threads();
    plan.picks_per_page = d.pick_count();
    plan.across = plan.down = 1;
    return plan;
  }
  plan.cell = paged_cell;
  int fixed_columns = whole.columns - d.threads(), fixed_rows = whole.rows - d.pick_count();
  plan.threads_per_page = per_page(static_cast<int>(width / paged_cell) - fixed_columns,
                                   d.threads(), whole.heavy_every);
  plan.picks_per_page = per_page(static_cast<int>(height / paged_cell) - fixed_rows, d.pick_count(),
                                 whole.heavy_every);
  if (plan.threads_per_page < 1 || plan.picks_per_page < 1) return plan;  // no page
  auto pages = [](int all, int each) { return std::max(1, (all + each - 1) / each); };
  plan.across = pages(d.threads(), plan.threads_per_page);
  plan.down = pages(d.pick_count(), plan.picks_per_page);
  return plan;
}

DraftResult print_draft_pdf(const draft::Draft& d, const DraftOptions& options, std::ostream& out) {
  DraftResult result;
  PagePlan plan = plan_pages(d, options);
  if (plan.pages() < 1 || plan.pages() > most_draft_pages) {
    result.bad_input = true;
    result.error = "too large to print (" + std::to_string(d.threads()) + " threads, " +
                   std::to_string(d.pick_count()) + " picks";
    if (plan.pages() > 0) result.error += ": " + std::to_string(plan.pages()) + " pages";
    result.error += lay_out_draft(d, options).pitch > 0
                        ? "); a .png or an .svg draws it as one picture"
                        : "); --text writes its drawdown";
    return result;
  }
  cairo_font_face_t* book = monospace_face(false, result.error);
  cairo_font_face_t* bold = book ? monospace_face(true, result.error) : nullptr;
  if (!bold) {
    if (book) cairo_font_face_destroy(book);
    return result;
  }
  Paper paper = paper_of(options.paper);
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(write_to_stream, &out, paper.width, paper.height);
  std::string title = printable(d.title.empty() ? options.name : d.title);
  if (!title.empty())
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "volan-draft");
  cairo_t* cr = cairo_create(surface);
  PageSetter setter(cr, d, options, plan, book, bold);
  for (int down = 0; down < plan.down && cairo_status(cr) == CAIRO_STATUS_SUCCESS; ++down)
    for (int across = 0; across < plan.across; ++across) setter.page(across, down);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  cairo_font_face_destroy(book);
  cairo_font_face_destroy(bold);
  if (status != CAIRO_STATUS_SUCCESS) {
    result.error = cairo_failure(status, "the PDF");
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace volan::tools
