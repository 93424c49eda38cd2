#include "weaving/screen.h"

#include <algorithm>
#include <bit>

#include "weaving/big_digits.h"

namespace volan::weaving {

namespace {

const Rgb background{0, 0, 0};
const Rgb text_colour{170, 170, 170};
const Rgb label_colour{0, 170, 170};
const Rgb big_colour{255, 255, 255};
const Rgb lifted_colour{255, 255, 85};
const Rgb down_colour{85, 85, 85};
const Rgb message_colour{255, 255, 85};
const Rgb white{255, 255, 255};
const Rgb red{170, 0, 0};
const Rgb green{0, 170, 0};
const Rgb black{0, 0, 0};
constexpr std::uint8_t full_block = 219, right_pointer = 16, left_pointer = 17;

// The screen's cells written through the console, rows and columns from 1,
// everything clipped to the screen.
class Paint {
 public:
  explicit Paint(Console& con)
      : con_(con), columns_(con.screen_columns()), rows_(con.screen_rows()) {}
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  void text(int row, int column, std::string_view s, Rgb fg = text_colour, Rgb bg = background) {
    if (row < 1 || row > rows_ || column > columns_ || s.empty()) return;
    if (column < 1) {
      if (static_cast<int>(s.size()) <= 1 - column) return;
      s.remove_prefix(static_cast<std::size_t>(1 - column));
      column = 1;
    }
    s = s.substr(0, static_cast<std::size_t>(columns_ - column + 1));
    con_.locate(row, column, 0);
    con_.set_rgb(fg, bg);
    con_.print_items({Text{std::string(s)}, semi});
  }
  void fill(int row, int column, int width, int height, Rgb bg, std::uint8_t ch = ' ',
            Rgb fg = text_colour) {
    if (width <= 0) return;
    std::string line(static_cast<std::size_t>(width), static_cast<char>(ch));
    for (int r = row; r < row + height; ++r) text(r, column, line, fg, bg);
  }
  void right_aligned(int row, std::string_view s, Rgb fg = text_colour, Rgb bg = background) {
    text(row, columns_ - static_cast<int>(s.size()) + 1, s, fg, bg);
  }
  void big(int row, int column, std::string_view s, int scale, Rgb fg = big_colour) {
    auto cells = big_cells(s, scale);
    for (std::size_t r = 0; r < cells.size(); ++r) {
      std::string line;
      for (bool on : cells[r]) line += on ? static_cast<char>(full_block) : ' ';
      text(row + static_cast<int>(r), column, line, fg, background);
    }
  }
  void clear() {
    con_.set_rgb(text_colour, background);
    con_.clear_screen();
  }

 private:
  Console& con_;
  int columns_, rows_;
};

Rgb rgb_of(const draft::Rgb& c) { return {c.r, c.g, c.b}; }
Rgb dimmed(Rgb c) {
  return {static_cast<std::uint8_t>(c.r * 5 / 8), static_cast<std::uint8_t>(c.g * 5 / 8),
          static_cast<std::uint8_t>(c.b * 5 / 8)};
}

// Where the parts go: the big digits larger as the window is.
struct Layout {
  int scale, digits_top, lift_label, lift_top, strip_label, strip_top, strip_bottom;
  int right;  // the first column of the right-hand part
};

Layout layout_of(const Paint& p) {
  Layout l;
  // Twice as large from 120 x 40 (a tablet's page), three times from 180 x 60.
  l.scale = std::clamp(std::min(p.rows() / 20, p.columns() / 60), 1, 3);
  l.digits_top = 4;
  l.lift_label = l.digits_top + big_height * l.scale + 1;
  l.lift_top = l.lift_label + 1;
  l.strip_label = l.lift_top + big_height * l.scale;
  l.strip_top = l.strip_label + 1;
  l.strip_bottom = p.rows() - 1;
  l.right = p.columns() - 24 * l.scale + 1;
  return l;
}

void header(Paint& p, const std::string& left, const std::string& badge, Rgb badge_fg,
            Rgb badge_bg) {
  p.fill(1, 1, p.columns(), 1, {0, 0, 85});
  p.text(1, 2, left, white, {0, 0, 85});
  p.right_aligned(1, " " + badge + " ", badge_fg, badge_bg);
}

// The last row: the loom's fault in red, else a message, else the loom;
// and where the keys are (with keys_first, the line cut short to leave
// them room: a screen whose keys are not on the keys' screen).
void status_row(Paint& p, const Shown& shown, const std::string& keys, bool keys_first = false) {
  const int row = p.rows();
  const int room = p.columns() - static_cast<int>(keys.size()) - 4;
  if (!shown.fault.empty()) {
    // The fault whole, over where the keys are said when it needs the room;
    // a message answering a key on the row above it meanwhile.
    p.fill(row, 1, p.columns(), 1, red);
    p.text(row, 2, shown.fault, white, red);
    if (static_cast<int>(shown.fault.size()) <= room) p.right_aligned(row, keys + " ", white, red);
    if (!shown.message.empty()) {
      p.fill(row - 1, 1, p.columns(), 1, background);
      p.text(row - 1, 2, shown.message, message_colour);
    }
    return;
  }
  std::string line = shown.message.empty() ? shown.loom : shown.message;
  if (keys_first && static_cast<int>(line.size()) > room)
    line.resize(static_cast<std::size_t>(std::max(room, 0)));
  p.text(row, 2, line, shown.message.empty() ? text_colour : message_colour);
  if (static_cast<int>(line.size()) <= room) p.right_aligned(row, keys + " ", label_colour);
}

// A bank of harnesses (or treadles), the lifted ones filled, numbered.
void bank(Paint& p, int row, int column, int width, int scale, int count, draft::Mask lifted) {
  if (count <= 0) return;
  int each = std::clamp(width / count, 1, 4 * scale);
  int box = each >= 2 ? each - 1 : 1;
  for (int h = 0; h < count; ++h) {
    int c = column + h * each;
    bool up = lifted >> h & 1;
    p.fill(row, c, box, 3 * scale, up ? lifted_colour : down_colour);
    std::string n = std::to_string(h + 1);
    if (each >= 3 || (h + 1) % 4 == 0 || h == 0)
      p.text(row + 3 * scale, c, n.substr(0, static_cast<std::size_t>(std::max(each, 2))),
             up ? lifted_colour : text_colour);
  }
}

std::string step_lift_text(const Sequence& seq, const Step& s, bool treadles_shown) {
  if (s.kind == Step::separator) return "EVERY HARNESS DOWN";
  std::string prefix =
      s.kind == Step::tabby ? std::string("TABBY ") + "AB"[seq.tabby_of(s)] + " " : "";
  draft::Mask m = treadles_shown ? seq.treadles(s) : seq.lift(s);
  std::string n = numbers_of(m);
  return prefix + (n.empty() ? "-" : n);
}

bool shows_treadles(const Sequence& seq, const Step& s, bool dobby) {
  return seq.treadled() && !dobby && s.kind != Step::separator && seq.treadles(s) != 0;
}

void draw_lift(Paint& p, const Layout& l, const Sequence& seq, const Step& s, bool dobby) {
  const int width = l.right - 4;
  std::string of = s.kind == Step::tabby ? std::string(" FOR TABBY ") + "AB"[seq.tabby_of(s)] : "";
  if (shows_treadles(seq, s, dobby)) {
    p.text(l.lift_label, 2, "TREADLES TO PRESS" + of, label_colour);
    std::string n = numbers_of(seq.treadles(s));
    if (big_width(n, l.scale) <= width)
      p.big(l.lift_top, 2, n, l.scale, lifted_colour);
    else
      p.text(l.lift_top, 2, n, lifted_colour);
    return;
  }
  if (s.kind == Step::separator) {
    p.text(l.lift_label, 2, "END OF THE REPEAT: EVERY HARNESS DOWN", label_colour);
  } else {
    p.text(l.lift_label, 2, "HARNESSES TO LIFT" + of, label_colour);
  }
  bank(p, l.lift_top, 2, width, l.scale, seq.harnesses(), seq.lift(s));
  std::string n = numbers_of(seq.lift(s));
  p.text(l.lift_top + 3 * l.scale + 1, 2, "LIFT " + (n.empty() ? std::string("NONE") : n),
         lifted_colour);
}

// The weft's colour: the draft's, tabby's own grey, a dark separator.
Rgb weft_rgb(const draft::Draft& d, const Sequence& seq, const Step& s) {
  if (s.kind == Step::tabby) return {120, 120, 120};
  if (s.kind == Step::separator) return {30, 30, 30};
  if (auto c = seq.weft_colour(s)) return rgb_of(*c);
  (void)d;
  return {0, 0, 170};
}

void draw_swatch(Paint& p, const Layout& l, const Weaver& w) {
  const Step& s = w.place().step;
  const int width = p.columns() - l.right;
  p.text(l.digits_top - 1, l.right, "WEFT", label_colour);
  Rgb c = weft_rgb(w.draft(), w.sequence(), s);
  p.fill(l.digits_top, l.right, width, big_height * l.scale, c);
  std::string name = s.kind == Step::tabby         ? "TABBY"
                     : s.kind == Step::separator   ? "NO WEFT"
                     : w.sequence().weft_colour(s) ? ""
                                                   : "NO COLOUR GIVEN";
  if (!name.empty()) {
    Rgb fg = c.r + c.g + c.b > 380 ? black : white;
    p.text(l.digits_top + big_height * l.scale / 2, l.right + 1, name, fg, c);
  }
}

void draw_next(Paint& p, const Layout& l, const Weaver& w, bool dobby) {
  const Sequence& seq = w.sequence();
  p.text(l.lift_label, l.right, "NEXT", label_colour);
  int room = big_height * l.scale;
  auto next = ahead(seq, w.place(), room);
  for (int i = 0; i < static_cast<int>(next.size()); ++i) {
    const Step& s = next[static_cast<std::size_t>(i)];
    int row = l.lift_top + i;
    p.fill(row, l.right, 2, 1, weft_rgb(w.draft(), seq, s));
    std::string pick = s.kind == Step::pattern ? std::to_string(s.pick + 1) : "";
    pick.insert(0, std::max<std::size_t>(0, 5 - std::min<std::size_t>(5, pick.size())), ' ');
    std::string what = s.kind == Step::separator
                           ? "END OF REPEAT"
                           : step_lift_text(seq, s, shows_treadles(seq, s, dobby));
    p.text(row, l.right + 2, pick + "  " + what, text_colour);
  }
}

// The cloth around the pick now woven: the picks still to weave above it,
// those woven below, thread 1 where the warp's end 1 is on the loom.
void draw_strip(Paint& p, const Layout& l, const Weaver& w, bool end1_right) {
  const draft::Draft& d = w.draft();
  const Sequence& seq = w.sequence();
  const Place& place = w.place();
  const int height = l.strip_bottom - l.strip_top + 1;
  if (height < 1) return;
  const int room = p.columns() - 4;
  const int shown = std::min(d.threads(), room);
  p.text(l.strip_label, 2, "THE CLOTH: PICKS TO WEAVE ABOVE, WOVEN BELOW", label_colour);
  if (shown < d.threads())
    p.right_aligned(
        l.strip_label,
        "ENDS 1 TO " + std::to_string(shown) + " OF " + std::to_string(d.threads()) + " ",
        label_colour);
  const int current = height / 2;
  auto step_at = [&](int i) -> std::optional<Step> {
    Step s = place.step;
    for (int k = i; k < current; ++k) s = seq.after(s, place.extras);
    for (int k = current; k < i; ++k) {
      auto b = seq.before(s, place.extras);
      if (!b) return std::nullopt;
      s = *b;
    }
    return s;
  };
  for (int i = 0; i < height; ++i) {
    const int row = l.strip_top + i;
    std::optional<Step> s = step_at(i);
    if (!s) continue;
    draft::Mask lift = seq.lift(*s);
    Rgb weft = weft_rgb(d, seq, *s);
    for (int t = 0; t < shown; ++t) {
      bool warp_up = (d.threading[static_cast<std::size_t>(t)] & lift) != 0;
      Rgb c = warp_up
                  ? (d.warp_colours.empty() ? Rgb{255, 255, 255}
                                            : rgb_of(d.warp_colours[static_cast<std::size_t>(t)]))
                  : weft;
      if (i > current) c = dimmed(c);
      int column = end1_right ? 3 + shown - 1 - t : 3 + t;
      p.fill(row, column, 1, 1, c);
    }
    if (i == current) {
      p.text(row, 1, std::string(1, static_cast<char>(right_pointer)), lifted_colour);
      p.text(row, 3 + shown, std::string(1, static_cast<char>(left_pointer)), lifted_colour);
    }
  }
}

// The threading around the group, across the loom as the weaver faces it:
// each end's harness (the lowest, where it is on several; "-" unthreaded),
// the group's ends marked above and bright.
void draw_threading_strip(Paint& p, const Layout& l, const draft::Draft& d,
                          const std::vector<int>& group, bool end1_right) {
  const int ends = d.threads();
  if (ends == 0 || group.empty() || l.strip_top + 1 >= p.rows()) return;
  const int each = d.harnesses >= 10 ? 3 : 2;
  const int room = std::max(1, (p.columns() - 2) / each);
  auto position = [&](int end) { return end1_right ? ends - end : end - 1; };  // from the left
  int first = std::clamp(position(group.front()) - room / 2, 0, std::max(0, ends - room));
  p.text(l.strip_label, 2, "THE THREADING ACROSS THE LOOM", label_colour);
  for (int k = 0; k < room && first + k < ends; ++k) {
    int at = first + k;
    int end = end1_right ? ends - at : at + 1;
    bool in_group = std::find(group.begin(), group.end(), end) != group.end();
    draft::Mask m = d.threading[static_cast<std::size_t>(end - 1)];
    std::string h = m ? std::to_string(std::countr_zero(m) + 1) : "-";
    h.insert(0, static_cast<std::size_t>(std::max(0, each - 1 - static_cast<int>(h.size()))), ' ');
    int column = 2 + k * each;
    if (in_group) p.text(l.strip_top, column, std::string(each - 1, 'v'), lifted_colour);
    p.text(l.strip_top + 1, column, h, in_group ? black : text_colour,
           in_group ? lifted_colour : background);
  }
}

}  // namespace

std::string numbers_of(draft::Mask mask) {
  std::string out;
  for (int h = 0; h < 64; ++h)
    if (mask >> h & 1) out += (out.empty() ? "" : " ") + std::to_string(h + 1);
  return out;
}

std::string place_text(const Sequence& seq, const Step& s) {
  std::string of = "PICK " + std::to_string(s.pick + 1) + " OF " + std::to_string(seq.picks()) +
                   ", REPEAT " + std::to_string(s.repeat);
  switch (s.kind) {
    case Step::pattern:
      return of;
    case Step::tabby:
      return std::string("TABBY ") + "AB"[seq.tabby_of(s)] + " AFTER " + of;
    case Step::separator:
      return "END OF REPEAT " + std::to_string(s.repeat) + ": EVERY HARNESS DOWN";
  }
  return of;
}

void draw_weaving(Console& con, const Weaver& w, const Shown& shown) {
  Paint p(con);
  p.clear();
  const Layout l = layout_of(p);
  const Place& place = w.place();
  const Sequence& seq = w.sequence();
  if (place.weaving)
    header(p, "AT THE LOOM: " + shown.title, "WEAVING", black, green);
  else
    header(p, "AT THE LOOM: " + shown.title, "UNWEAVING", white, red);

  std::string line = place_text(seq, place.step);
  if (!shown.kept.empty()) line += " (" + shown.kept + ")";
  p.text(2, 2, line, white);
  std::string extras = std::string(place.extras.tabby ? "TABBY ON" : "") +
                       (place.extras.tabby && place.extras.separators ? ", " : "") +
                       (place.extras.separators ? "SEPARATORS ON" : "");
  if (!extras.empty()) p.right_aligned(2, extras + " ", label_colour);

  // The pick and the count, and the repeat, in big digits; the count in
  // small ones where both will not fit.
  const Step& s = place.step;
  std::string pick = s.kind == Step::separator ? "--" : std::to_string(s.pick + 1);
  std::string count = "/" + std::to_string(seq.picks());
  std::string repeat = std::to_string(s.repeat);
  const int gap = 4 * l.scale;
  bool whole =
      2 + big_width(pick + count, l.scale) + gap + big_width(repeat, l.scale) < l.right - 1;
  std::string big_pick = whole ? pick + count : pick;
  p.text(l.digits_top - 1, 2, whole ? "PICK" : "PICK (OF " + std::to_string(seq.picks()) + ")",
         label_colour);
  p.big(l.digits_top, 2, big_pick, l.scale);
  int repeat_column = 2 + big_width(big_pick, l.scale) + gap;
  p.text(l.digits_top - 1, repeat_column, "REPEAT", label_colour);
  p.big(l.digits_top, repeat_column, repeat, l.scale);
  draw_swatch(p, l, w);

  draw_lift(p, l, seq, s, shown.dobby);
  draw_next(p, l, w, shown.dobby);
  draw_strip(p, l, w, shown.end1_right);
  status_row(p, shown, "H OR F1: KEYS");
}

void draw_threading(Console& con, const draft::Draft& d, const ThreadingPlace& place,
                    const Shown& shown) {
  Paint p(con);
  p.clear();
  const Layout l = layout_of(p);
  header(p, "THREADING: " + shown.title, "THREADING", black, lifted_colour);
  std::vector<int> ends = group_ends(d.threads(), place, shown.end1_right);
  std::string which = ends.empty()       ? "NO ENDS"
                      : ends.size() == 1 ? "END " + std::to_string(ends[0])
                                         : "ENDS " + std::to_string(ends.front()) + " TO " +
                                               std::to_string(ends.back());
  p.text(2, 2,
         which + " OF " + std::to_string(d.threads()) +
             (place.right_to_left ? ", FROM THE RIGHT" : ", FROM THE LEFT"),
         white);

  // Each end's harness in big digits under its number, where the group fits
  // across; else a line each.
  auto harness_text = [&](int end) {
    std::string n = numbers_of(d.threading[static_cast<std::size_t>(end - 1)]);
    return n.empty() ? std::string("-") : n;
  };
  int column = 2;
  bool fits = true;
  for (int e : ends) column += std::max(big_width(harness_text(e), l.scale), 8) + 3 * l.scale;
  if (column > p.columns()) fits = false;
  column = 2;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    int e = ends[i];
    std::string h = harness_text(e);
    if (fits) {
      p.text(l.digits_top - 1, column, "END " + std::to_string(e), label_colour);
      p.big(l.digits_top, column, h, l.scale);
      column += std::max(big_width(h, l.scale), 8) + 3 * l.scale;
    } else if (l.digits_top - 1 + static_cast<int>(i) < l.lift_label) {
      p.text(l.digits_top - 1 + static_cast<int>(i), 2,
             "END " + std::to_string(e) + ": HARNESS " + h, white);
    }
  }
  if (shown.dobby) {
    p.text(l.lift_label, 2, "HARNESSES LIFTED", label_colour);
    bank(p, l.lift_top, 2, p.columns() - 4, l.scale, d.harnesses, harnesses_of(d, ends));
  }
  draw_threading_strip(p, l, d, ends, shown.end1_right);
  status_row(p, shown, "SPACE: ON  BACKSPACE: BACK  G: WEAVING", true);
}

void draw_refusal(Console& con, const std::string& heading, const std::string& why,
                  const std::vector<KeyLine>& lines) {
  Paint p(con);
  p.clear();
  header(p, heading, "NOT WOVEN", white, red);
  p.text(3, 3, why, white, red);
  int row = 5;
  for (const KeyLine& k : lines) {
    p.text(row, 3, k.keys, white);
    p.text(row, 30, k.does, text_colour);
    ++row;
  }
}

void draw_keys(Console& con, const std::string& heading, const std::vector<KeyLine>& lines) {
  Paint p(con);
  p.clear();
  header(p, heading, "KEYS", black, label_colour);
  int row = 3;
  for (const KeyLine& k : lines) {
    p.text(row, 3, k.keys, white);
    p.text(row, 30, k.does, text_colour);
    ++row;
  }
  p.text(p.rows(), 2, "PRESS A KEY TO GO BACK", label_colour);
}

}  // namespace volan::weaving
