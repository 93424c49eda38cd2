#include "editor/printout.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "console/screen/cp437.h"
#include "draft/wif.h"
#include "editor/colour_names.h"

namespace volan::editor {

using draft::Draft;
using draft::Mask;

namespace {

constexpr int margin = 6;  // a row's number in five columns, then a blank
constexpr int width = 80;

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A number right-aligned in the margin, or blanks.
std::string number_margin(int n) {
  if (n <= 0) return std::string(margin, ' ');
  std::string s = std::to_string(n);
  return std::string(std::max(0, margin - 1 - static_cast<int>(s.size())), ' ') + s + ' ';
}

// X or a dot per column.
std::string cells(int columns, const std::function<bool(int)>& set) {
  std::string s;
  for (int c = 0; c < columns; ++c) s += set(c) ? 'X' : '.';
  return s;
}

// A UTF-8 text as it may go to the printer: in its code page 437, with no
// control character (which would command it), and no longer than a line.
std::string printable(const std::string& text) {
  std::string s;
  for (char c : utf8_text_cp437(text)) {
    auto ch = static_cast<unsigned char>(c);
    s += ch < 0x20 || ch == 0x7f ? '?' : c;
  }
  if (s.size() > static_cast<std::size_t>(width)) s.resize(width);
  return s;
}

std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

// Lines laid down pages of printout_page_lines: a block starts on a new
// page when it would not fit on what is left of this one, and one longer
// than a page goes on over the next, its heading again at the top of each.
class Pages {
 public:
  void block(const std::vector<std::string>& heading, const std::vector<std::string>& body) {
    int total = static_cast<int>(heading.size() + body.size());
    if (line_ > 0 && line_ + 1 + total > printout_page_lines) {
      new_page();
    } else if (line_ > 0) {
      put("");
    }
    for (const std::string& h : heading) put(h);
    for (const std::string& b : body) {
      if (line_ == printout_page_lines) {
        new_page();
        for (const std::string& h : heading) put(h);
      }
      put(b);
    }
  }
  std::string take() { return std::move(text_); }

 private:
  void new_page() {
    text_ += '\f';
    line_ = 0;
  }
  void put(const std::string& s) {
    text_ += s;
    text_ += '\n';
    ++line_;
  }
  std::string text_;
  int line_ = 0;
};

}  // namespace

char colour_letter(int n) {
  if (n < 26) return static_cast<char>('A' + n);
  if (n < 52) return static_cast<char>('a' + n - 26);
  if (n < 62) return static_cast<char>('0' + n - 52);
  return '?';
}

std::string draft_printout(const Draft& draft, std::optional<Range> range) {
  Pages pages;
  const int threads = draft.threads(), picks = draft.pick_count();
  const int harnesses = std::clamp(draft.harnesses, 0, draft::max_harnesses);
  const bool lift = draft.liftplan();
  const int treadles = std::clamp(draft.treadles, 0, draft::max_treadles);
  const int columns = lift ? harnesses : treadles;  // at the drawdown's right

  // What is printed: the marked threads or picks, else all.
  int first_thread = 0, last_thread = threads - 1, first_pick = 0, last_pick = picks - 1;
  if (range && range->axis == Axis::threads) {
    first_thread = std::clamp(range->first, 0, std::max(threads - 1, 0));
    last_thread = std::clamp(range->last, first_thread, std::max(threads - 1, 0));
  } else if (range) {
    first_pick = std::clamp(range->first, 0, std::max(picks - 1, 0));
    last_pick = std::clamp(range->last, first_pick, std::max(picks - 1, 0));
  }

  std::string counts =
      counted(threads, "THREAD", "THREADS") + ", " + counted(picks, "PICK", "PICKS") + ", " +
      counted(harnesses, "HARNESS", "HARNESSES") + ", " +
      (lift ? std::string("A LIFTPLAN") : counted(treadles, "TREADLE", "TREADLES"));
  if (!draft.rising_shed) counts += ", SINKING SHED";
  std::vector<std::string> top = {draft.title.empty() ? "UNTITLED" : printable(draft.title),
                                  counts};
  if (range && range->axis == Axis::threads && threads > 0)
    top.push_back("THREADS " + std::to_string(first_thread + 1) + " TO " +
                  std::to_string(last_thread + 1) + " OF " + std::to_string(threads));
  if (range && range->axis == Axis::picks && picks > 0)
    top.push_back("PICKS " + std::to_string(first_pick + 1) + " TO " +
                  std::to_string(last_pick + 1) + " OF " + std::to_string(picks));

  // The key of letters: each colour in order of use, its RGB and its name
  // where it has one.
  std::vector<draft::Rgb> used = draft::colours_in_order_of_use(draft);
  auto letter_of = [&](draft::Rgb c) {
    auto at = std::find(used.begin(), used.end(), c);
    return colour_letter(static_cast<int>(at - used.begin()));
  };
  std::string key = "COLOURS:";
  for (std::size_t i = 0; i < used.size(); ++i) {
    draft::Rgb c = used[i];
    std::string entry = std::string(1, colour_letter(static_cast<int>(i))) + " " +
                        std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    for (const NamedColour& n : colour_names())
      if (n.rgb == c) entry += std::string(" ") + n.name;
    if (key.size() + 3 + entry.size() > static_cast<std::size_t>(width)) {
      top.push_back(key);
      key = "        ";
    }
    key += (key.back() == ':' ? " " : "   ") + entry;
  }
  top.push_back(key);
  pages.block(top, {});

  auto warp_colour = [&](int t) {
    return t < static_cast<int>(draft.warp_colours.size()) ? draft.warp_colours[t]
                                                           : draft::default_warp_colour;
  };
  auto weft_colour = [&](int p) {
    return p < static_cast<int>(draft.weft_colours.size()) ? draft.weft_colours[p]
                                                           : draft::default_weft_colour;
  };
  std::vector<Mask> raised(picks);
  for (int p = 0; p < picks; ++p) raised[p] = draft::raised(draft, p);

  // As many threads to a strip as leave room for the columns at the right.
  const int strip = std::clamp(width - margin - 1 - columns - 2, 1, printout_strip_threads);
  for (int first = first_thread; first <= last_thread; first += strip) {
    int count = std::min(strip, last_thread - first + 1);
    int right = margin + count + 1;  // the tie-up's and treadling's first column
    // Thread numbers every ten, each ending over its thread, and the
    // strip's first beginning over it where that leaves a blank before the
    // next; over the tie-up or liftplan, each column's last digit.
    std::string numbers(right + columns, ' ');
    for (int i = 1; i < count; ++i) {
      int n = first + i + 1;
      if (n % 10 != 0) continue;
      std::string digits = std::to_string(n);
      int begin = margin + i + 1 - static_cast<int>(digits.size());
      if (begin >= margin) numbers.replace(begin, digits.size(), digits);
    }
    std::string digits = std::to_string(first + 1);
    if (numbers.find_first_not_of(' ', margin) > margin + digits.size())
      numbers.replace(margin, digits.size(), digits);
    for (int k = 0; k < columns; ++k) numbers[right + k] = static_cast<char>('0' + (k + 1) % 10);
    std::string letters(margin, ' ');
    for (int i = 0; i < count; ++i) letters += letter_of(warp_colour(first + i));
    std::vector<std::string> heading = {
        "THREADS " + std::to_string(first + 1) + " TO " + std::to_string(first + count),
        trimmed(numbers), letters};

    std::vector<std::string> body;
    for (int h = harnesses; h >= 1; --h) {
      std::string line = number_margin(h) + cells(count, [&](int c) {
                           return draft.threading[first + c] >> (h - 1) & 1;
                         });
      if (!lift)
        line +=
            " " + cells(treadles, [&](int t) {
              return t < static_cast<int>(draft.tieup.size()) && (draft.tieup[t] >> (h - 1) & 1);
            });
      body.push_back(line);
    }
    body.push_back("");
    for (int p = first_pick; p <= last_pick; ++p) {
      int n = p + 1;
      std::string line =
          number_margin(n % 10 == 0 || p == first_pick ? n : 0) +
          cells(count, [&](int c) { return (draft.threading[first + c] & raised[p]) != 0; }) + " " +
          cells(columns, [&](int c) { return draft.picks[p] >> c & 1; }) + " " +
          letter_of(weft_colour(p));
      body.push_back(line);
    }
    pages.block(heading, body);
  }
  std::string text = pages.take();
  // The spacing set before the first line, and the printer's own again at
  // the end of the last.
  text.insert(text.empty() || text.back() != '\n' ? text.size() : text.size() - 1,
              "\x1b"
              "2");
  return "\x1b"
         "3" +
         std::string(1, static_cast<char>(printout_line_spacing)) + text;
}

}  // namespace volan::editor
