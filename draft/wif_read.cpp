// The WIF reader: takes what weaving programs write, refuses anything else
// with the line and the reason. Every size is checked before it is used, and
// every table grows only to a number already checked against its limit.
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "draft/native.h"
#include "draft/wif.h"
#include "draft/wif_text.h"
#include "os/utf8.h"

#ifndef VOLAN_VERSION
#define VOLAN_VERSION "1.0.0"
#endif

namespace volan::draft {

namespace {

using detail::beyond_limit;
using detail::count_beyond_limit;
using detail::harness;
using detail::highest;
using detail::Kind;
using detail::pick;
using detail::quoted;
using detail::same;
using detail::thread;
using detail::treadle;
using detail::trim;
using detail::whole;
using os::append_utf8;

// The nearest whole number, halves away from zero, as std::lround takes it,
// in floor and fabs, which the compiler does itself: the programs need no
// maths library to start.
double nearest_whole(double x) {
  double whole = std::floor(std::fabs(x));
  if (std::fabs(x) - whole >= 0.5) whole += 1;
  return std::copysign(whole, x);
}

// A colour table larger than every thread and pick could use is refused.
constexpr int max_colours = max_threads + max_picks;

// In the order of detail::read_sections, after none and other.
enum class Section {
  none,  // before the first section
  other,
  wif,
  contents,
  text,
  notes,
  weaving,
  warp,
  weft,
  palette,
  table,
  warp_colours,
  weft_colours,
  warp_spacing,
  warp_thickness,
  weft_spacing,
  weft_thickness,
  threading,
  tieup,
  treadling,
  liftplan
};

Section section_named(std::string_view name) {
  int known = detail::read_section(name);
  return known < 0 ? Section::other : static_cast<Section>(known + 2);
}

// The counts a WIF file gives beside those of the weaving programs' own files.
constexpr Kind colour{"COLOUR", "COLOURS", max_colours};

// Whether the text is well-formed UTF-8: no overlong forms, no surrogates,
// nothing beyond U+10FFFF.
bool valid_utf8(std::string_view s) {
  for (std::size_t at = 0; at < s.size();) {
    auto b = static_cast<unsigned char>(s[at]);
    std::size_t more = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the byte after b
    if (b < 0x80) {
      ++at;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      more = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2;
      low = b == 0xE0 ? 0xA0 : 0x80;
      high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3;
      low = b == 0xF0 ? 0x90 : 0x80;
      high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    if (s.size() - at <= more) return false;
    for (std::size_t i = 1; i <= more; ++i) {
      auto c = static_cast<unsigned char>(s[at + i]);
      if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return false;
    }
    at += more + 1;
  }
  return true;
}

// Windows-1252 where it differs from Latin-1 (bytes 0x80 to 0x9F); 0 where
// it has no character.
constexpr std::array<char16_t, 32> windows_1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A file's text as UTF-8, whatever the file held. A text that is not UTF-8
// comes from a program of the years before it, which saved its text in the
// Windows code page (1252, of which Latin-1 is part): read so, an accented
// letter stays that letter; a byte the code page lacks is U+FFFD.
std::string utf8_of(std::string_view value) {
  if (valid_utf8(value)) return std::string(value);
  std::string utf8;
  for (char c : value) {
    auto b = static_cast<unsigned char>(c);
    std::uint32_t point = b >= 0x80 && b < 0xA0 ? windows_1252[b - 0x80] : b;
    append_utf8(utf8, point == 0 && b != 0 ? 0xFFFD : point);
  }
  return utf8;
}

// A title, a note, a [TEXT] value as one line of UTF-8, at most `most` bytes.
std::string text_of(std::string_view value, std::size_t most = std::string::npos) {
  return detail::one_line(utf8_of(value), most);
}

// A spacing or a thickness: digits with an optional point and exponent (a
// decimal comma too, as some programs write it), 0 or more.
std::optional<double> decimal(std::string_view text) {
  std::string s(trim(text));
  if (s.find('.') == std::string::npos && std::count(s.begin(), s.end(), ',') == 1)
    s[s.find(',')] = '.';
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.'))
    return std::nullopt;
  // Read by strtod, which needs no maths library: from a digit or a point
  // it reads what from_chars reads, but for a hexadecimal number (refused,
  // as it is not decimal) and a number too small for a double, which is
  // refused as too large is.
  if (s.find_first_of("xX") != std::string::npos) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(value) || (errno == ERANGE && value == 0))
    return std::nullopt;
  return value;
}

struct ColourRef {
  long long colour = 0;  // from 1; 0 none given (a default [WARP] Color may be 0 or any number)
  int line = 0;          // 0: none given
  std::string text;      // as the file gave it, for a warning
};

struct TableEntry {
  long long channel[3] = {};
  int line = 0;  // 0: no entry
};

// A per-thread spacing or thickness as listed; a thread not listed takes the
// yarn's.
struct Listed {
  double value = 0;
  bool given = false;
};

class Reader {
 public:
  Reader() { tieup_.fill(0); }

  ReadResult read(std::string_view text);

 private:
  bool refuse(std::string reason) {
    refusal_ = {line_, section_name_, std::move(reason)};
    return false;
  }
  bool line(std::string_view raw);
  bool header(std::string_view name);
  bool entry(std::string_view key, std::string_view value);
  bool kept_entry();
  bool index(std::string_view text, const Kind& kind, int& out);
  bool count(std::string_view text, const Kind& kind, int& out);
  bool mask(std::string_view text, const Kind& kind, Mask& out);
  bool colour_ref(std::string_view value, ColourRef& out);
  bool default_colour(std::string_view value, ColourRef& out);
  bool measure(std::string_view text, const char* what, double& out);
  bool listed(std::string_view key, std::string_view value, const Kind& kind, const char* what,
              std::vector<Listed>& list);
  bool flag(std::string_view text, bool& out);
  template <typename T>
  static T& at(std::vector<T>& list, int i) {  // i already checked against its limit
    if (static_cast<std::size_t>(i) >= list.size()) list.resize(i + 1);
    return list[i];
  }
  std::optional<Draft> finish();
  bool resolve(const ColourRef& ref, Rgb fallback, const std::string& section, Rgb& out);
  Rgb scaled(const TableEntry& e) const;

  Refusal refusal_;
  std::vector<std::string> warnings_;
  int line_ = 0;
  std::string_view text_;  // the line being read, outer blanks gone
  Section section_ = Section::none;
  std::string section_name_;
  bool seen_weaving_ = false, seen_threading_ = false, seen_table_ = false, seen_liftplan_ = false;
  bool treadled_ = false;  // a [TREADLING] entry was read
  bool pressed_ = false;   // and one of them presses a treadle
  bool lifted_ = false;    // a [LIFTPLAN] entry lifts a harness

  Draft draft_;
  int shafts_ = 0, treadles_ = 0, warp_threads_ = 0, weft_threads_ = 0;
  int highest_harness_ = 0, highest_lift_harness_ = 0, highest_tie_harness_ = 0;
  int highest_treadle_ = 0;
  std::vector<Mask> threading_, treadling_, liftplan_;  // from thread/pick 1 at [1]
  std::array<Mask, max_treadles + 1> tieup_;
  ColourRef warp_colour_, weft_colour_;
  std::vector<ColourRef> warp_colours_, weft_colours_;
  std::vector<Listed> warp_spacing_, warp_thickness_, weft_spacing_, weft_thickness_;
  std::vector<TableEntry> table_;
  long long note_number_ = 0;
  std::vector<long long> note_numbers_;  // of each line of draft_.notes
  long long range_low_ = 0, range_high_ = 255;
};

bool Reader::index(std::string_view text, const Kind& kind, int& out) {
  if (trim(text).empty()) return refuse(std::string("A ") + kind.one + " NUMBER IS MISSING");
  std::optional<long long> n = whole(text);
  if (!n)
    return refuse(std::string(kind.one) + " " + quoted(trim(text)) + " IS NOT A WHOLE NUMBER");
  if (*n <= 0)
    return refuse(std::string(kind.one) + " " + quoted(trim(text)) + " IS NOT A " + kind.one +
                  " NUMBER");
  if (*n > kind.limit) return refuse(beyond_limit(kind, quoted(trim(text))));
  out = static_cast<int>(*n);
  return true;
}

bool Reader::count(std::string_view text, const Kind& kind, int& out) {
  std::optional<long long> n = whole(text);
  if (!n || *n < 0) return refuse(quoted(trim(text)) + " IS NOT A NUMBER OF " + kind.many);
  if (*n > kind.limit) return refuse(count_beyond_limit(kind, quoted(trim(text))));
  out = static_cast<int>(*n);
  return true;
}

// "1,3, 4": harnesses or treadles, from 1. Empty entries and 0 (which
// programs write for an unthreaded thread, an empty pick, an untied
// treadle) are passed over; "-0" is as negative as it looks.
bool Reader::mask(std::string_view text, const Kind& kind, Mask& out) {
  out = 0;
  while (true) {
    std::size_t comma = text.find(',');
    std::string_view item = trim(text.substr(0, comma));
    if (!item.empty() && !(item[0] != '-' && whole(item) == 0)) {
      int n = 0;
      if (!index(item, kind, n)) return false;
      out |= Mask{1} << (n - 1);
    }
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// A colour index; of the old form "index,r,g,b" only the index counts.
bool Reader::colour_ref(std::string_view value, ColourRef& out) {
  std::string_view first = trim(value.substr(0, value.find(',')));
  if (first.empty()) return true;
  int n = 0;
  if (!index(first, colour, n)) return false;
  out = {n, line_, std::string(first)};
  return true;
}

// The colour of the threads not listed: 0 or a number beyond the table is
// a known writer's fault, taken with a warning when the table is read.
bool Reader::default_colour(std::string_view value, ColourRef& out) {
  std::string_view first = trim(value.substr(0, value.find(',')));
  if (first.empty()) return true;
  std::optional<long long> n = whole(first);
  if (!n) return refuse("COLOUR " + quoted(first) + " IS NOT A WHOLE NUMBER");
  if (*n < 0 || first[0] == '-')
    return refuse("COLOUR " + quoted(first) + " IS NOT A COLOUR NUMBER");
  out = {*n, line_, quoted(first)};
  return true;
}

bool Reader::measure(std::string_view text, const char* what, double& out) {
  std::optional<double> v = decimal(text);
  if (!v || *v < 0)
    return refuse(std::string(what) + " " + quoted(trim(text)) + " IS NOT A NUMBER");
  out = *v;
  return true;
}

// A spacing or thickness of 0, like an empty one, is none given: the
// thread takes the yarn's.
bool Reader::listed(std::string_view key, std::string_view value, const Kind& kind,
                    const char* what, std::vector<Listed>& list) {
  int n = 0;
  if (!index(key, kind, n)) return false;
  if (value.empty()) return true;
  double v = 0;
  if (!measure(value, what, v)) return false;
  at(list, n) = {v, v > 0};
  return true;
}

bool Reader::flag(std::string_view text, bool& out) {
  for (std::string_view word : {"true", "yes", "on", "1", "false", "no", "off", "0"})
    if (same(text, word)) {
      out = word == "true" || word == "yes" || word == "on" || word == "1";
      return true;
    }
  return refuse(quoted(text) + " IS NEITHER TRUE NOR FALSE");
}

bool Reader::header(std::string_view name) {
  section_ = section_named(name);
  section_name_ = section_ == Section::other
                      ? quoted(name)
                      : std::string(detail::read_sections[static_cast<int>(section_) - 2]);
  if (section_ == Section::other) draft_.other_sections.push_back({utf8_of(name), {}});
  seen_weaving_ |= section_ == Section::weaving;
  seen_threading_ |= section_ == Section::threading;
  seen_table_ |= section_ == Section::table;
  seen_liftplan_ |= section_ == Section::liftplan;
  return true;
}

bool Reader::line(std::string_view raw) {
  std::string_view text = trim(raw);
  if (text.empty()) return true;
  text_ = text;
  // Sections of text (and other programs' sections, kept as they came) take
  // lines of any length, and a "[" without "]" among them is text.
  bool textual = section_ == Section::none || section_ == Section::other ||
                 section_ == Section::wif || section_ == Section::contents ||
                 section_ == Section::text || section_ == Section::notes;
  if (text[0] == '[') {
    std::size_t close = text.find(']');
    if (close != std::string_view::npos) return header(trim(text.substr(1, close - 1)));
    if (!textual) return refuse("A SECTION NAME WITHOUT ]");
  }
  if (section_ == Section::other) {
    draft_.other_sections.back().lines.push_back(utf8_of(raw));
    return true;
  }
  if (text[0] == ';') return true;
  if (!textual && raw.size() > max_wif_line)
    return refuse("THE LINE IS LONGER THAN " + std::to_string(max_wif_line) + " CHARACTERS");
  std::size_t equals = text.find('=');
  std::string_view key = trim(text.substr(0, equals));
  std::string_view value = equals == std::string_view::npos ? "" : trim(text.substr(equals + 1));
  if (section_ == Section::notes) {
    // "1=a line": numbered lines; a line of any other form is a note as it is.
    std::optional<long long> n = whole(key);
    bool numbered = equals != std::string_view::npos && n && *n >= 0 && key[0] != '-';
    draft_.notes.push_back(text_of(numbered ? value : text));
    // Numbered lines go in the order of their numbers, a line of any other
    // form after the numbered line before it.
    if (numbered) note_number_ = *n;
    note_numbers_.push_back(note_number_);
    return true;
  }
  if (section_ == Section::text && equals == std::string_view::npos) {
    draft_.text.push_back({"", text_of(text)});
    return true;
  }
  bool read_here = !textual;
  if (equals == std::string_view::npos) return read_here ? refuse("THE LINE HAS NO =") : true;
  return entry(key, value);
}

// An entry of [WEAVING], [WARP] or [WEFT] that is not read, kept as it came;
// one whose UTF-8 would pass the longest line read is passed over.
bool Reader::kept_entry() {
  std::string line = utf8_of(text_);
  if (line.size() > max_wif_line) return true;
  // In the order the writer writes the sections, whatever the file's.
  auto place = [](std::string_view name) { return name == "WEAVING" ? 0 : name == "WARP" ? 1 : 2; };
  const std::string& name = section_name_;
  auto& kept = draft_.other_entries;
  auto in = std::find_if(kept.begin(), kept.end(),
                         [&](const OtherSection& o) { return place(o.name) >= place(name); });
  if (in == kept.end() || in->name != name) in = kept.insert(in, {name, {}});
  in->lines.push_back(std::move(line));
  return true;
}

bool Reader::entry(std::string_view key, std::string_view value) {
  int n = 0;
  switch (section_) {
    case Section::none:
    case Section::other:
    case Section::contents:
    case Section::notes:
      return true;
    case Section::wif:
      if (same(key, "Source Program")) draft_.program = text_of(value, detail::max_program);
      // The suite's own version is written for a draft that names none, and
      // read so again.
      if (same(key, "Source Version"))
        if (std::string v = text_of(value, detail::max_version); v != VOLAN_VERSION)
          draft_.program_version = std::move(v);
      return true;
    case Section::text:
      // The key as it is kept and written back: a control character in
      // it is a blank, so "\bTitle" is the title, and a key that only its
      // control characters kept from starting a section or a comment is
      // passed over.
      if (std::string name = text_of(key); same(name, "Title")) {
        draft_.title = text_of(value, detail::max_title);
      } else if (std::string text = text_of(value); detail::kept_text_entry(name, text)) {
        draft_.text.push_back({std::move(name), std::move(text)});
      }
      return true;
    case Section::weaving:
      if (!detail::read_key("WEAVING", key)) return kept_entry();
      if (value.empty()) return true;
      if (same(key, "Shafts")) return count(value, harness, shafts_);
      if (same(key, "Treadles")) return count(value, treadle, treadles_);
      if (same(key, "Rising Shed")) return flag(value, draft_.rising_shed);
      return true;
    case Section::warp:
    case Section::weft: {
      bool warp = section_ == Section::warp;
      Yarn& yarn = warp ? draft_.warp : draft_.weft;
      if (!detail::read_key("WARP", key)) return kept_entry();
      if (value.empty()) return true;
      if (same(key, "Threads"))
        return count(value, warp ? thread : pick, warp ? warp_threads_ : weft_threads_);
      if (same(key, "Color")) return default_colour(value, warp ? warp_colour_ : weft_colour_);
      if (same(key, "Units"))
        if (std::string units = text_of(value, detail::max_units); !units.empty())
          yarn.units = std::move(units);
      if (same(key, "Spacing")) return measure(value, "SPACING", yarn.spacing);
      if (same(key, "Thickness")) return measure(value, "THICKNESS", yarn.thickness);
      return true;
    }
    case Section::palette:
      if (value.empty()) return true;
      if (same(key, "Form") && !same(value, "RGB"))
        return refuse("COLOURS IN THE FORM " + quoted(value) + " CANNOT BE READ, ONLY RGB");
      if (same(key, "Range")) {
        std::size_t comma = value.find(',');
        std::optional<long long> low = whole(value.substr(0, comma));
        std::optional<long long> high =
            comma == std::string_view::npos ? std::nullopt : whole(value.substr(comma + 1));
        if (!low || !high || *low < 0 || *high <= *low)
          return refuse("RANGE " + quoted(value) + " IS NOT A RANGE OF COLOUR VALUES");
        range_low_ = *low;
        range_high_ = *high;
      }
      return true;
    case Section::table: {
      if (!index(key, colour, n)) return false;
      TableEntry& e = at(table_, n);
      std::string_view rest = value;
      for (int i = 0; i < 3; ++i) {
        std::size_t comma = rest.find(',');
        std::string_view item = trim(rest.substr(0, comma));
        if (item.empty()) return refuse("A COLOUR NEEDS THREE VALUES: RED,GREEN,BLUE");
        std::optional<long long> v = whole(item);
        if (!v) return refuse("COLOUR VALUE " + quoted(item) + " IS NOT A WHOLE NUMBER");
        e.channel[i] = *v;
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
      }
      e.line = line_;
      return true;
    }
    case Section::warp_colours:
      if (!index(key, thread, n)) return false;
      return colour_ref(value, at(warp_colours_, n));
    case Section::weft_colours:
      if (!index(key, pick, n)) return false;
      return colour_ref(value, at(weft_colours_, n));
    case Section::warp_spacing:
      return listed(key, value, thread, "SPACING", warp_spacing_);
    case Section::warp_thickness:
      return listed(key, value, thread, "THICKNESS", warp_thickness_);
    case Section::weft_spacing:
      return listed(key, value, pick, "SPACING", weft_spacing_);
    case Section::weft_thickness:
      return listed(key, value, pick, "THICKNESS", weft_thickness_);
    case Section::threading: {
      if (!index(key, thread, n) || !mask(value, harness, at(threading_, n))) return false;
      highest_harness_ = std::max(highest_harness_, highest(threading_[n]));
      return true;
    }
    case Section::tieup: {
      if (!index(key, treadle, n) || !mask(value, harness, tieup_[n])) return false;
      highest_tie_harness_ = std::max(highest_tie_harness_, highest(tieup_[n]));
      highest_treadle_ = std::max(highest_treadle_, n);
      return true;
    }
    case Section::treadling: {
      if (!index(key, pick, n) || !mask(value, treadle, at(treadling_, n))) return false;
      highest_treadle_ = std::max(highest_treadle_, highest(treadling_[n]));
      treadled_ = true;
      pressed_ |= treadling_[n] != 0;
      return true;
    }
    case Section::liftplan: {
      if (!index(key, pick, n) || !mask(value, harness, at(liftplan_, n))) return false;
      highest_lift_harness_ = std::max(highest_lift_harness_, highest(liftplan_[n]));
      lifted_ |= liftplan_[n] != 0;
      return true;
    }
  }
  return true;
}

// A colour named in `section` at ref.line, scaled from the palette's range
// to 0-255. Without a colour table no colour is named and `fallback` holds.
bool Reader::resolve(const ColourRef& ref, Rgb fallback, const std::string& section, Rgb& out) {
  out = fallback;
  if (!seen_table_ || ref.line == 0) return true;
  bool listed = ref.colour > 0 && ref.colour < static_cast<long long>(table_.size()) &&
                table_[ref.colour].line != 0;
  if (!listed) {
    refusal_ = {ref.line, section,
                "COLOUR " + std::to_string(ref.colour) + " IS NOT IN THE COLOUR TABLE"};
    return false;
  }
  out = scaled(table_[ref.colour]);
  return true;
}

// A table entry's colour, from the palette's range to 0-255.
Rgb Reader::scaled(const TableEntry& e) const {
  std::uint8_t rgb[3];
  for (int i = 0; i < 3; ++i) {
    double v = static_cast<double>(e.channel[i] - range_low_) * 255.0 /
               static_cast<double>(range_high_ - range_low_);
    rgb[i] = static_cast<std::uint8_t>(static_cast<long>(nearest_whole(v)));
  }
  return {rgb[0], rgb[1], rgb[2]};
}

std::optional<Draft> Reader::finish() {
  line_ = 0;
  section_name_.clear();
  if (!std::is_sorted(note_numbers_.begin(), note_numbers_.end())) {
    std::vector<std::size_t> order(note_numbers_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return note_numbers_[a] < note_numbers_[b];
    });
    std::vector<std::string> notes;
    notes.reserve(order.size());
    for (std::size_t i : order) notes.push_back(std::move(draft_.notes[i]));
    draft_.notes = std::move(notes);
  }
  if (!seen_weaving_ || !seen_threading_) {
    refuse(seen_weaving_ ? "THERE IS NO [THREADING] SECTION" : "THERE IS NO [WEAVING] SECTION");
    return std::nullopt;
  }

  // Every colour of the table within the palette's range, used or not.
  for (const TableEntry& e : table_)
    for (long long v : e.channel)
      if (e.line != 0 && (v < range_low_ || v > range_high_)) {
        refusal_ = {e.line, "COLOR TABLE",
                    "COLOUR VALUE " + std::to_string(v) + " IS OUTSIDE THE RANGE " +
                        std::to_string(range_low_) + "," + std::to_string(range_high_)};
        return std::nullopt;
      }

  // A treadling holds beside a liftplan, unless the liftplan lifts and the
  // treadling presses nothing or its tie-up ties nothing: a program that
  // writes both leaves the one it does not use empty.
  bool tied = std::any_of(tieup_.begin(), tieup_.end(), [](Mask m) { return m != 0; });
  bool lift = seen_liftplan_ && (!treadled_ || (lifted_ && (!pressed_ || !tied)));
  // The larger count holds: a count beyond the lists leaves threads
  // unthreaded or picks with nothing pressed, and a list beyond the count
  // adds its own.
  int threads = std::max<int>(warp_threads_, static_cast<int>(threading_.size()) - 1);
  std::vector<Mask>& picks = lift ? liftplan_ : treadling_;
  int pick_count = std::max<int>(weft_threads_, static_cast<int>(picks.size()) - 1);
  Draft& d = draft_;
  d.harnesses =
      std::max({shafts_, highest_harness_, lift ? highest_lift_harness_ : highest_tie_harness_});
  d.treadles = lift ? 0 : std::max(treadles_, highest_treadle_);
  d.threading.assign(threads, 0);
  for (int t = 1; t < static_cast<int>(threading_.size()); ++t) d.threading[t - 1] = threading_[t];
  d.picks.assign(pick_count, 0);
  for (int p = 1; p < static_cast<int>(picks.size()); ++p) d.picks[p - 1] = picks[p];
  d.tieup.assign(tieup_.begin() + 1, tieup_.begin() + 1 + d.treadles);

  // What the file lacks, so that a cloth all weft is never shown without a word.
  bool any_pick = std::any_of(d.picks.begin(), d.picks.end(), [](Mask m) { return m != 0; });
  bool any_tie = std::any_of(d.tieup.begin(), d.tieup.end(), [](Mask m) { return m != 0; });
  if (threads > 0 && !any_pick) warnings_.push_back("THE FILE HAS NO TREADLING");
  if (!lift && any_pick && !any_tie) warnings_.push_back("THE FILE HAS NO TIE-UP");

  // Colours listed for threads or picks beyond the draft are passed over.
  auto side = [&](const std::string& section, const ColourRef& fallback_ref, Rgb fallback,
                  const char* called, const std::vector<ColourRef>& refs, int count,
                  std::vector<Rgb>& out) {
    Rgb base = fallback;
    if (seen_table_ && fallback_ref.line != 0 &&
        !(fallback_ref.colour > 0 && fallback_ref.colour < static_cast<long long>(table_.size()) &&
          table_[fallback_ref.colour].line != 0))
      warnings_.push_back("THE " + section + "'S COLOUR " + fallback_ref.text +
                          " IS NOT IN THE COLOUR TABLE: " + called + " IS TAKEN");
    else if (!resolve(fallback_ref, fallback, section, base))
      return false;
    out.assign(count, base);
    for (int i = 1; i < static_cast<int>(refs.size()) && i <= count; ++i)
      if (!resolve(refs[i], base, section + " COLORS", out[i - 1])) return false;
    return true;
  };
  if (!side("WARP", warp_colour_, default_warp_colour, "WHITE", warp_colours_, threads,
            d.warp_colours) ||
      !side("WEFT", weft_colour_, default_weft_colour, "BLUE", weft_colours_, pick_count,
            d.weft_colours))
    return std::nullopt;
  // The table kept whole, each entry under its own number, unless the
  // writer would number it so from the colours in use: the whole of them,
  // or the first of them, the rest added after it in the same order.
  for (std::size_t n = 1; n < table_.size(); ++n)
    if (table_[n].line != 0) d.colour_table.push_back({static_cast<int>(n), scaled(table_[n])});
  std::vector<Rgb> in_use = colours_in_order_of_use(d);
  bool as_written = d.colour_table.size() <= in_use.size();
  for (std::size_t i = 0; as_written && i < d.colour_table.size(); ++i)
    as_written = d.colour_table[i] == ColourEntry{static_cast<int>(i + 1), in_use[i]};
  if (as_written) d.colour_table.clear();

  // A per-thread spacing or thickness for every thread once any is listed.
  auto per_thread = [](const std::vector<Listed>& list, int count, double yarn,
                       std::vector<double>& out) {
    bool any = false;
    for (int i = 1; i < static_cast<int>(list.size()) && i <= count; ++i) any |= list[i].given;
    if (!any) return;
    out.assign(count, yarn);
    for (int i = 1; i < static_cast<int>(list.size()) && i <= count; ++i)
      if (list[i].given) out[i - 1] = list[i].value;
  };
  per_thread(warp_spacing_, threads, d.warp.spacing, d.warp_spacing);
  per_thread(warp_thickness_, threads, d.warp.thickness, d.warp_thickness);
  per_thread(weft_spacing_, pick_count, d.weft.spacing, d.weft_spacing);
  per_thread(weft_thickness_, pick_count, d.weft.thickness, d.weft_thickness);
  return std::move(d);
}

// A file saved as UTF-16 (a byte-order mark FF FE or FE FF first, as
// Windows editors save "Unicode" text) as the UTF-8 it stands for; a lone
// surrogate is U+FFFD, an odd last byte is dropped.
std::string utf8_of_utf16(std::string_view bytes) {
  bool little = bytes[0] == '\xFF';
  auto unit = [&](std::size_t at) -> std::uint32_t {
    auto b0 = static_cast<unsigned char>(bytes[at]), b1 = static_cast<unsigned char>(bytes[at + 1]);
    return little ? b0 | b1 << 8 : b1 | b0 << 8;
  };
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
    std::uint32_t c = unit(at);
    if (c >= 0xD800 && c < 0xDC00 && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 &&
        unit(at + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    append_utf8(out, c);
  }
  return out;
}

ReadResult Reader::read(std::string_view text) {
  if (text.size() > max_wif_bytes)
    return {std::nullopt,
            {0, "", "THE FILE IS LARGER THAN " + std::to_string(max_wif_bytes >> 20) + " MB"},
            {}};
  std::string decoded;
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
    decoded = utf8_of_utf16(text);
    text = decoded;
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // MS-DOS programs ended a text file with Ctrl-Z (26); nothing after it
  // belongs to the file.
  text = text.substr(0, text.find('\x1A'));
  // A line ends at LF, CR LF or a CR alone (older Macintosh programs).
  while (!text.empty()) {
    ++line_;
    std::size_t end = text.find_first_of("\r\n");
    if (!line(text.substr(0, end))) return {std::nullopt, refusal_, {}};
    if (end == std::string_view::npos) break;
    bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
  }
  std::optional<Draft> d = finish();
  if (!d) return {std::nullopt, refusal_, {}};
  return {std::move(d), {}, std::move(warnings_)};
}

}  // namespace

std::string describe(const Refusal& refusal, std::string_view file_name) {
  std::string s(file_name);
  s += ": ";
  if (refusal.line > 0) s += "LINE " + std::to_string(refusal.line);
  if (!refusal.section.empty()) s += (refusal.line > 0 ? " [" : "[") + refusal.section + "]";
  if (refusal.line > 0 || !refusal.section.empty()) s += ": ";
  return s + refusal.reason;
}

ReadResult parse_wif(std::string_view text) { return Reader().read(text); }

std::string detail::text_of(std::string_view value, std::size_t most) {
  return draft::text_of(value, most);
}

}  // namespace volan::draft
