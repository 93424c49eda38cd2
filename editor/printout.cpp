#include "editor/printout.h"

#include <algorithm>
#include <functional>
#include <vector>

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

// A row of a grid: its number in the margin, then X or a blank per column.
std::string row(int number, int columns, const std::function<bool(int)>& set) {
  std::string s = std::to_string(number);
  s = std::string(std::max(0, margin - 1 - static_cast<int>(s.size())), ' ') + s + ' ';
  for (int c = 0; c < columns; ++c) s += set(c) ? 'X' : ' ';
  return trimmed(std::move(s));
}

// The numbers over columns first..first + count - 1: the first and each
// tenth written to end over its column, then the last digit of each.
std::vector<std::string> numbers(int first, int count) {
  std::string tens(margin + count, ' ');
  std::string units(margin, ' ');
  for (int i = 0; i < count; ++i) {
    int n = first + i;
    units += static_cast<char>('0' + n % 10);
    if (i != 0 && n % 10 != 0) continue;
    std::string digits = std::to_string(n);
    int end = margin + i + 1;  // one past the number's last column
    int begin = i == 0 ? margin : end - static_cast<int>(digits.size());
    tens.replace(begin, digits.size(), digits);
  }
  return {trimmed(tens), units};
}

// The text as it may go to the printer: only printable ASCII (a control
// character would command it), and no longer than a line.
std::string printable(const std::string& text) {
  std::string s;
  for (char c : text) s += c >= 0x20 && c < 0x7f ? c : '?';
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

std::string draft_printout(const Draft& draft) {
  Pages pages;
  const int threads = draft.threads(), picks = draft.pick_count();
  const int harnesses = std::clamp(draft.harnesses, 0, draft::max_harnesses);
  const bool lift = draft.liftplan();
  const int treadles = std::clamp(draft.treadles, 0, draft::max_treadles);

  std::string counts =
      counted(threads, "THREAD", "THREADS") + ", " + counted(picks, "PICK", "PICKS") + ", " +
      counted(harnesses, "HARNESS", "HARNESSES") + ", " +
      (lift ? std::string("A LIFTPLAN") : counted(treadles, "TREADLE", "TREADLES"));
  if (!draft.rising_shed) counts += ", SINKING SHED";
  pages.block({draft.title.empty() ? "UNTITLED" : printable(draft.title), counts}, {});

  auto strip_title = [](const char* what, int first, int last) {
    return std::string(what) + ", THREADS " + std::to_string(first + 1) + " TO " +
           std::to_string(last + 1);
  };
  auto heading = [&](std::string title, int first, int count) {
    std::vector<std::string> h{std::move(title)};
    for (std::string& s : numbers(first, count)) h.push_back(std::move(s));
    return h;
  };

  // The threading, harness 1 on the bottom row.
  for (int first = 0; first < threads; first += printout_strip_threads) {
    int count = std::min(printout_strip_threads, threads - first);
    std::vector<std::string> body;
    for (int h = harnesses; h >= 1; --h)
      body.push_back(
          row(h, count, [&](int c) { return draft.threading[first + c] >> (h - 1) & 1; }));
    pages.block(heading(strip_title("THREADING", first, first + count - 1), first + 1, count),
                body);
  }

  if (!lift) {
    std::vector<std::string> body;
    for (int h = harnesses; h >= 1; --h)
      body.push_back(row(h, treadles, [&](int t) {
        return t < static_cast<int>(draft.tieup.size()) && (draft.tieup[t] >> (h - 1) & 1);
      }));
    pages.block(heading("TIE-UP", 1, treadles), body);
  }

  {
    int columns = lift ? harnesses : treadles;
    std::vector<std::string> body;
    for (int p = 0; p < picks; ++p)
      body.push_back(row(p + 1, columns, [&](int c) { return draft.picks[p] >> c & 1; }));
    pages.block(heading(lift ? "LIFTPLAN" : "TREADLING", 1, columns), body);
  }

  std::vector<Mask> raised(picks);
  for (int p = 0; p < picks; ++p) raised[p] = draft::raised(draft, p);
  for (int first = 0; first < threads; first += printout_strip_threads) {
    int count = std::min(printout_strip_threads, threads - first);
    std::vector<std::string> body;
    for (int p = 0; p < picks; ++p)
      body.push_back(
          row(p + 1, count, [&](int c) { return (draft.threading[first + c] & raised[p]) != 0; }));
    pages.block(heading(strip_title("DRAWDOWN", first, first + count - 1), first + 1, count), body);
  }
  return pages.take();
}

}  // namespace volan::editor
