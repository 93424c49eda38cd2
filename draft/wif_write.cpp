// The WIF writer: the strict form that loom interfaces take.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "draft/wif.h"
#include "draft/wif_text.h"
#include "os/decimal.h"

#ifndef VOLAN_VERSION
#define VOLAN_VERSION "1.0.0"
#endif

namespace volan::draft {

namespace {

using detail::highest;
using detail::max_program;
using detail::max_title;
using detail::one_line;

// The colours a file names: the draft's own table as it came, then the
// distinct colours it lacks in order of first use; the most common of the
// warp and of the weft as the defaults.
struct Colours {
  std::vector<std::optional<Rgb>> table;  // entry n + 1; none: a number the table skips
  std::vector<int> warp, weft;            // index into table (from 0) per thread, per pick
  int warp_default = 0, weft_default = 0;
};

std::uint32_t key(Rgb c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; }

// The most entries a kept table may number: as many as the reader takes.
constexpr int most_kept_entries = detail::max_colour_count;

Colours colours_of(const Draft& draft) {
  Colours out;
  std::unordered_map<std::uint32_t, int> index;
  // The kept entries first, under their own numbers; a colour listed twice
  // is named by its first entry.
  for (const ColourEntry& e : draft.colour_table) {
    if (e.number < 1 || e.number > most_kept_entries) continue;
    if (static_cast<std::size_t>(e.number) > out.table.size()) out.table.resize(e.number);
    if (out.table[e.number - 1]) continue;  // a number given twice: the first holds
    out.table[e.number - 1] = e.rgb;
  }
  for (std::size_t i = 0; i < out.table.size(); ++i)
    if (out.table[i]) index.try_emplace(key(*out.table[i]), static_cast<int>(i));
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
  void raw(std::string_view text) {
    text_ += text;
    text_ += "\r\n";
  }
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

// A spacing or a thickness as the shortest text that reads back as it; what
// the reader would refuse (less than 0, not a number) is 0, none given.
std::string measure(double v) {
  if (!(v > 0) || !std::isfinite(v)) v = 0;
  return os::shortest(v);
}

// A kept line that would not come back as it is (a line end in it, nothing
// but blanks, a section header) cannot have come from a file: it is left out.
std::optional<std::string> kept_line(std::string_view text) {
  std::string line(text);
  for (char& c : line)
    if (c == '\r' || c == '\n' || c == '\x1A') c = ' ';
  std::string_view t = detail::trim(line);
  if (t.empty() || (t[0] == '[' && t.find(']') != std::string_view::npos)) return std::nullopt;
  return line;
}

// A kept section's name as it reads back: one line, up to any "]"; none
// that the reader reads itself.
std::optional<std::string> kept_name(std::string_view name) {
  std::string n(name.substr(0, name.find(']')));
  for (char& c : n)
    if (c == '\r' || c == '\n' || c == '\x1A') c = ' ';
  n = std::string(detail::trim(n));
  if (detail::read_section(n) >= 0) return std::nullopt;
  return n;
}

// The kept entries of `section` ([WEAVING], [WARP], [WEFT]) that read back
// as they are: one line of "key=value" within the reader's limit, whose key
// is none the reader reads, nor a comment or a section header.
std::vector<std::string> kept_entries(const Draft& draft, std::string_view section) {
  std::vector<std::string> out;
  for (const OtherSection& o : draft.other_entries) {
    if (!detail::same(o.name, section)) continue;
    for (const std::string& l : o.lines) {
      std::optional<std::string> line = kept_line(l);
      if (!line) continue;
      std::string_view t = detail::trim(*line);
      std::size_t equals = t.find('=');
      if (equals == std::string_view::npos || t[0] == ';' || t[0] == '[' ||
          t.size() > max_wif_line || detail::read_key(section, detail::trim(t.substr(0, equals))))
        continue;
      out.emplace_back(t);
    }
  }
  return out;
}

// Whether a per-thread list gives any thread a spacing or a thickness of its
// own (0 is none given).
bool any_measure(const std::vector<double>& list, int count) {
  for (int i = 0; i < count && i < static_cast<int>(list.size()); ++i)
    if (measure(list[i]) != "0") return true;
  return false;
}

}  // namespace

std::vector<Rgb> colours_in_order_of_use(const Draft& draft) {
  Draft plain;
  plain.threading.resize(draft.threading.size());
  plain.picks.resize(draft.picks.size());
  plain.warp_colours = draft.warp_colours;
  plain.weft_colours = draft.weft_colours;
  std::vector<Rgb> out;
  for (const std::optional<Rgb>& c : colours_of(plain).table) out.push_back(*c);
  return out;
}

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

  // [TEXT] entries as the reader takes them back: the title apart, no key
  // that would start a section.
  std::vector<std::pair<std::string, std::string>> text;
  for (const TextEntry& e : draft.text) {
    std::string key = one_line(e.key, std::string::npos);
    std::string value = one_line(e.value, std::string::npos);
    bool header = !key.empty() && key[0] == '[' && (key + value).find(']') != std::string::npos;
    if (detail::same(key, "Title") || header || (!key.empty() && key[0] == ';') ||
        key.find('=') != std::string::npos)
      continue;
    text.emplace_back(std::move(key), std::move(value));
  }
  struct Kept {
    std::string name;
    std::vector<std::string> lines;
  };
  std::vector<Kept> kept;
  for (const OtherSection& o : draft.other_sections) {
    std::optional<std::string> name = kept_name(o.name);
    if (!name) continue;
    kept.push_back({*name, {}});
    for (const std::string& l : o.lines)
      if (std::optional<std::string> line = kept_line(l)) kept.back().lines.push_back(*line);
  }
  auto per_thread = any_measure;

  std::vector<std::string_view> sections;
  if (!title.empty() || !text.empty()) sections.push_back("TEXT");
  if (!draft.notes.empty()) sections.push_back("NOTES");
  for (std::string_view s : {"WEAVING", "WARP", "WEFT", "COLOR PALETTE", "COLOR TABLE"})
    sections.push_back(s);
  if (warp_colours) sections.push_back("WARP COLORS");
  if (weft_colours) sections.push_back("WEFT COLORS");
  if (per_thread(draft.warp_spacing, draft.threads())) sections.push_back("WARP SPACING");
  if (per_thread(draft.warp_thickness, draft.threads())) sections.push_back("WARP THICKNESS");
  if (per_thread(draft.weft_spacing, draft.pick_count())) sections.push_back("WEFT SPACING");
  if (per_thread(draft.weft_thickness, draft.pick_count())) sections.push_back("WEFT THICKNESS");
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
  std::string version = one_line(draft.program_version, detail::max_version);
  w.line("Source Version", version.empty() ? VOLAN_VERSION : version);
  if (std::string when = one_line(date, max_wif_line - 2); !when.empty()) w.comment(when);

  w.section("CONTENTS");
  for (std::string_view s : sections) w.line(s, "true");
  // Kept sections are listed too, where the name makes an entry.
  for (const Kept& k : kept)
    if (!k.name.empty() && k.name[0] != ';' && k.name[0] != '[' &&
        k.name.find('=') == std::string::npos)
      w.line(k.name, "true");
  if (!title.empty() || !text.empty()) {
    w.section("TEXT");
    if (!title.empty()) w.line("Title", title);
    for (const auto& [key, value] : text) w.line(key, value);
  }
  if (!draft.notes.empty()) {
    w.section("NOTES");
    for (std::size_t i = 0; i < draft.notes.size(); ++i)
      w.line(static_cast<long>(i + 1), one_line(draft.notes[i], std::string::npos));
  }
  w.section("WEAVING");
  w.line("Shafts", harnesses);
  w.line("Treadles", treadles);
  w.line("Rising Shed", draft.rising_shed ? "true" : "false");
  for (const std::string& l : kept_entries(draft, "WEAVING")) w.raw(l);
  auto yarn = [&](std::string_view name, const Yarn& y, int count, int colour) {
    w.section(name);
    w.line("Threads", count);
    std::string units = one_line(y.units, detail::max_units);
    w.line("Units", units.empty() ? Yarn().units : units);
    if (measure(y.spacing) != "0") w.line("Spacing", measure(y.spacing));
    if (measure(y.thickness) != "0") w.line("Thickness", measure(y.thickness));
    w.line("Color", colour + 1);
    for (const std::string& l : kept_entries(draft, name)) w.raw(l);
  };
  yarn("WARP", draft.warp, draft.threads(), colours.warp_default);
  yarn("WEFT", draft.weft, draft.pick_count(), colours.weft_default);
  w.section("COLOR PALETTE");
  w.line("Entries", static_cast<long>(colours.table.size()));
  w.line("Form", "RGB");
  w.line("Range", "0,255");
  w.section("COLOR TABLE");
  for (std::size_t i = 0; i < colours.table.size(); ++i) {
    if (!colours.table[i]) continue;
    Rgb c = *colours.table[i];
    w.line(static_cast<long>(i + 1),
           Writer::number(c.r) + ',' + Writer::number(c.g) + ',' + Writer::number(c.b));
  }
  // Every thread, once any differs from the default: many readers in use
  // take no shorter list.
  auto colour_list = [&](std::string_view name, const std::vector<int>& refs) {
    w.section(name);
    for (std::size_t i = 0; i < refs.size(); ++i)
      w.line(static_cast<long>(i + 1), Writer::number(refs[i] + 1));
  };
  if (warp_colours) colour_list("WARP COLORS", colours.warp);
  if (weft_colours) colour_list("WEFT COLORS", colours.weft);
  auto measures = [&](std::string_view name, const std::vector<double>& list, int count) {
    if (!per_thread(list, count)) return;
    w.section(name);
    // A thread with none of its own (0) is left out: it takes the yarn's.
    for (int i = 0; i < count && i < static_cast<int>(list.size()); ++i)
      if (std::string m = measure(list[i]); m != "0") w.line(static_cast<long>(i + 1), m);
  };
  measures("WARP SPACING", draft.warp_spacing, draft.threads());
  measures("WARP THICKNESS", draft.warp_thickness, draft.threads());
  measures("WEFT SPACING", draft.weft_spacing, draft.pick_count());
  measures("WEFT THICKNESS", draft.weft_thickness, draft.pick_count());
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
  // Other programs' sections last, as they came.
  for (const Kept& k : kept) {
    w.section(k.name);
    for (const std::string& l : k.lines) w.raw(l);
  }
  return w.take();
}

WriteResult check_wif(std::string_view text) {
  if (text.size() <= max_wif_bytes) return {};
  return {false, "THE FILE WOULD BE LARGER THAN " + std::to_string(max_wif_bytes >> 20) +
                     " MB, THE MOST "
                     "THAT IS READ"};
}

}  // namespace volan::draft
