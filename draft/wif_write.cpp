// The WIF writer: the strict form that loom interfaces take.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "draft/wif.h"
#include "draft/wif_text.h"

#ifndef VOLAN_VERSION
#define VOLAN_VERSION "1.0.0"
#endif

namespace volan::draft {

namespace {

using detail::highest;
using detail::max_program;
using detail::max_title;
using detail::one_line;

// The colours a file names: the distinct ones in order of first use, the
// most common of the warp and of the weft as the defaults.
struct Colours {
  std::vector<Rgb> table;
  std::vector<int> warp, weft;  // index into table (from 0) per thread, per pick
  int warp_default = 0, weft_default = 0;
};

std::uint32_t key(Rgb c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; }

Colours colours_of(const Draft& draft) {
  Colours out;
  std::unordered_map<std::uint32_t, int> index;
  auto add = [&](Rgb c) {
    auto [at, fresh] = index.try_emplace(key(c), static_cast<int>(out.table.size()));
    if (fresh) out.table.push_back(c);
    return at->second;
  };
  auto side = [&](const std::vector<Rgb>& given, int count, Rgb fallback, std::vector<int>& refs) {
    refs.resize(count);
    std::vector<int> uses;
    int most = -1;  // the first colour to reach the highest count
    for (int i = 0; i < count; ++i) {
      int c = refs[i] = add(i < static_cast<int>(given.size()) ? given[i] : fallback);
      if (c >= static_cast<int>(uses.size())) uses.resize(c + 1);
      if (++uses[c] > (most < 0 ? 0 : uses[most])) most = c;
    }
    return most < 0 ? add(fallback) : most;
  };
  out.warp_default = side(draft.warp_colours, draft.threads(), default_warp_colour, out.warp);
  out.weft_default = side(draft.weft_colours, draft.pick_count(), default_weft_colour, out.weft);
  return out;
}

class Writer {
 public:
  void section(std::string_view name) {
    if (!text_.empty()) text_ += "\r\n";
    text_ += '[';
    text_ += name;
    text_ += "]\r\n";
  }
  void line(std::string_view key, std::string_view value) {
    text_ += key;
    text_ += '=';
    text_ += value;
    text_ += "\r\n";
  }
  void line(std::string_view key, long value) { line(key, number(value)); }
  void line(long key, std::string_view value) { line(number(key), value); }
  void comment(std::string_view text) {
    text_ += "; ";
    text_ += text;
    text_ += "\r\n";
  }
  // "1,3,4": the harnesses or treadles of a mask, from 1.
  static std::string list(Mask mask) {
    std::string s;
    while (mask) {
      int bit = std::countr_zero(mask);
      mask &= mask - 1;
      if (!s.empty()) s += ',';
      s += number(bit + 1);
    }
    return s;
  }
  static std::string number(long n) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, end);
  }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace

std::string format_wif(const Draft& draft, std::string_view date) {
  Colours colours = colours_of(draft);
  bool lift = draft.liftplan();
  int harnesses = draft.harnesses, treadles = lift ? 0 : draft.treadles;
  for (Mask m : draft.threading) harnesses = std::max(harnesses, highest(m));
  if (lift) {
    for (Mask m : draft.picks) harnesses = std::max(harnesses, highest(m));
  } else {
    for (Mask m : draft.tieup) harnesses = std::max(harnesses, highest(m));
    for (Mask m : draft.picks) treadles = std::max(treadles, highest(m));
    treadles = std::max(treadles, static_cast<int>(draft.tieup.size()));
  }
  bool warp_colours = false, weft_colours = false;
  for (int c : colours.warp) warp_colours |= c != colours.warp_default;
  for (int c : colours.weft) weft_colours |= c != colours.weft_default;
  std::string title = one_line(draft.title, max_title);

  std::vector<std::string_view> sections = {"TEXT", "WEAVING",       "WARP",
                                            "WEFT", "COLOR PALETTE", "COLOR TABLE"};
  if (title.empty()) sections.erase(sections.begin());
  if (warp_colours) sections.push_back("WARP COLORS");
  if (weft_colours) sections.push_back("WEFT COLORS");
  sections.push_back("THREADING");
  if (lift) {
    sections.push_back("LIFTPLAN");
  } else {
    sections.push_back("TIEUP");
    sections.push_back("TREADLING");
  }

  Writer w;
  w.section("WIF");
  w.line("Version", "1.1");
  w.line("Date", "April 20, 1997");
  w.line("Developers", "wif@mhsoft.com");
  std::string program = one_line(draft.program, max_program);
  w.line("Source Program", program.empty() ? detail::default_program : program);
  w.line("Source Version", VOLAN_VERSION);
  if (std::string when = one_line(date, max_wif_line - 2); !when.empty()) w.comment(when);

  w.section("CONTENTS");
  for (std::string_view s : sections) w.line(s, "true");
  if (!title.empty()) {
    w.section("TEXT");
    w.line("Title", title);
  }
  w.section("WEAVING");
  w.line("Shafts", harnesses);
  w.line("Treadles", treadles);
  w.line("Rising Shed", draft.rising_shed ? "true" : "false");
  w.section("WARP");
  w.line("Threads", draft.threads());
  w.line("Units", "Inches");
  w.line("Color", colours.warp_default + 1);
  w.section("WEFT");
  w.line("Threads", draft.pick_count());
  w.line("Units", "Inches");
  w.line("Color", colours.weft_default + 1);
  w.section("COLOR PALETTE");
  w.line("Entries", static_cast<long>(colours.table.size()));
  w.line("Form", "RGB");
  w.line("Range", "0,255");
  w.section("COLOR TABLE");
  for (std::size_t i = 0; i < colours.table.size(); ++i) {
    Rgb c = colours.table[i];
    w.line(static_cast<long>(i + 1),
           Writer::number(c.r) + ',' + Writer::number(c.g) + ',' + Writer::number(c.b));
  }
  auto per_thread = [&](std::string_view name, const std::vector<int>& refs, int fallback) {
    w.section(name);
    for (std::size_t i = 0; i < refs.size(); ++i)
      if (refs[i] != fallback) w.line(static_cast<long>(i + 1), Writer::number(refs[i] + 1));
  };
  if (warp_colours) per_thread("WARP COLORS", colours.warp, colours.warp_default);
  if (weft_colours) per_thread("WEFT COLORS", colours.weft, colours.weft_default);
  // An unthreaded thread, a treadle tied to nothing and a pick with nothing
  // pressed are left out: strict readers take no empty entries.
  auto masks = [&](std::string_view name, const std::vector<Mask>& list) {
    w.section(name);
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i]) w.line(static_cast<long>(i + 1), Writer::list(list[i]));
  };
  masks("THREADING", draft.threading);
  if (lift) {
    masks("LIFTPLAN", draft.picks);
  } else {
    masks("TIEUP", draft.tieup);
    masks("TREADLING", draft.picks);
  }
  return w.take();
}

}  // namespace volan::draft
