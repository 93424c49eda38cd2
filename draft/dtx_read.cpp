// The Fiberworks .dtx reader. A .dtx file is text in sections, each opened
// by a line "@@Name"; a line "%%key value" inside one is a setting. The
// threading, treadling, colours and spacing are numbers parted by blanks
// (treadles pressed together joined by commas, "1, 3"); the tie-up and the
// liftplan are rows of 0 and 1. Hostile input is expected: every list is
// bounded by its limit before it grows, every number is range-checked, and a
// refusal names the line and the section.
#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "draft/formats.h"
#include "draft/native.h"
#include "draft/wif_text.h"
#include "os/capitals.h"

namespace volan::draft {

namespace {

using namespace detail;
using os::upper;

// Before the first header the state is none, and after a header missing from known_sections it is
// other; data is passed over in both. Once end is reached, nothing more is read. The last
// enumerator is no section but the size of seen_, so a new section goes above it.
enum class Section {
  none,
  other,
  description,
  imprint,
  info,
  threading,
  tieup,
  treadling,
  liftplan,
  palette,
  warp_colours,
  weft_colours,
  warp_spacing,
  weft_spacing,
  warp_thickness,
  weft_thickness,
  notes,
  end,
  count
};

struct Known {
  std::string_view name;
  Section section;
};
// Names are in capitals because header() compares them with the capitalised name from the file.
// The two palette spellings share one Section, so a file holding both is refused as repeating a
// section.
constexpr std::array<Known, 17> known_sections = {{{"DESCRIPTION", Section::description},
                                                   {"IMPRINT", Section::imprint},
                                                   {"INFO", Section::info},
                                                   {"THREADING", Section::threading},
                                                   {"TIEUP", Section::tieup},
                                                   {"TREADLING", Section::treadling},
                                                   {"LIFTPLAN", Section::liftplan},
                                                   {"COLOR PALET", Section::palette},
                                                   {"COLOR PALETTE", Section::palette},
                                                   {"WARP COLORS", Section::warp_colours},
                                                   {"WEFT COLORS", Section::weft_colours},
                                                   {"WARP SPACING", Section::warp_spacing},
                                                   {"WEFT SPACING", Section::weft_spacing},
                                                   {"WARP THICKNESS", Section::warp_thickness},
                                                   {"WEFT THICKNESS", Section::weft_thickness},
                                                   {"NOTES", Section::notes},
                                                   {"ENDDTX", Section::end}}};

// Spacing and thickness count in units of 0.053 cm; a thread whose spacing
// is not listed has 4 of them.
constexpr int unit_thousandths_cm = 53;
constexpr int default_spacing_units = 4;
// The largest value taken in a spacing or thickness list: 999 units make 52.947 cm.
constexpr long long max_units = 999;
// Notes beyond a book's length are refused rather than held.
constexpr std::size_t max_note_lines = 10000;
// A palette larger than every thread and pick could use is refused.
constexpr int max_palette = max_threads + max_picks;

double centimetres(long long units) {
  return static_cast<double>(units * unit_thousandths_cm) / 1000.0;
}

// A number of a list and the line it stood on.
struct Ref {
  // For a colour, the place in the palette, from 0; for spacing and thickness, a count of units.
  int value = 0;
  // Kept because a palette place is checked only in finish(), when line_ no longer points at the
  // line that named it.
  int line = 0;
};

// Reads one file in two stages. read() hands each line to line(), which passes it on to header(),
// setting() or data(), and these only gather what they find. finish() then builds the draft, since
// some values depend on what comes later: a colour may be named before the palette, and a tie-up
// row's harness depends on how many rows follow. In the bool methods false means refusal_ is set
// and reading must stop. An object serves one file, as its state is not reset.
class DtxReader {
 public:
  ReadResult read(std::string_view text);

 private:
  // Returns false in every case, so a caller can refuse and leave in one statement. The place
  // comes from line_ and section_name_, which must be up to date when this is called.
  bool refuse(std::string reason) {
    refusal_ = {line_, section_name_, std::move(reason)};
    return false;
  }
  bool line(std::string_view text);
  bool header(std::string_view name);
  bool setting(std::string_view text);
  bool data(std::string_view text);
  bool groups(std::string_view text, const Kind& item, const Kind& list, std::vector<Mask>& out);
  bool row(std::string_view text, const Kind& across, Mask& out, int& width);
  bool numbers(std::string_view text, long long most, const Kind& list, std::vector<Ref>& out);
  bool colour(std::string_view text);
  bool count(std::string_view text, const Kind& kind, int& out);
  std::optional<Draft> finish(std::vector<std::string>& warnings);
  bool colours(const char* section, const std::vector<Ref>& refs, int count, Rgb base,
               std::vector<Rgb>& out);

  Refusal refusal_;
  int line_ = 0;
  Section section_ = Section::none;
  std::string section_name_;
  // Set by a section's header, even when no data follows it. It catches repeats and tells finish()
  // which sections were given.
  std::array<bool, static_cast<std::size_t>(Section::count)> seen_{};
  // Outlives a single call of groups(), so that a group can run on over a line end; header()
  // clears it.
  bool open_group_ = false;  // the last item of a list ended with a comma
  bool first_line_ = true;   // of the section

  Weaving weaving_;
  std::string title_, program_, version_;
  std::vector<std::string> notes_;
  std::size_t notes_bytes_ = 0;   // as WIF lines "n=text"
  // Held in file order until finish(), because the harness of a row is known only once the number
  // of rows is.
  std::vector<Mask> tieup_rows_;  // top row (the highest harness) first
  int tieup_width_ = 0;
  std::vector<Rgb> palette_;
  std::vector<Ref> warp_colours_, weft_colours_;
  std::vector<Ref> warp_spacing_, weft_spacing_, warp_thickness_, weft_thickness_;
};

// Stores a count from the information section. Zero is taken, and `out` keeps its old value when
// the text is refused. The limit is checked before the cast, which keeps the value within an int.
bool DtxReader::count(std::string_view text, const Kind& kind, int& out) {
  std::optional<long long> n = whole(text);
  if (!n || *n < 0) return refuse(quoted(text) + " IS NOT A NUMBER OF " + kind.many);
  if (*n > kind.limit) return refuse(count_beyond_limit(kind, quoted(text)));
  out = static_cast<int>(*n);
  return true;
}

// Items parted by blanks, each a group of numbers joined by commas ("1, 3"),
// which may run on to the next line after a comma. 0 stands for none.
bool DtxReader::groups(std::string_view text, const Kind& item, const Kind& list,
                       std::vector<Mask>& out) {
  // With "1  2," on one line and "3  0  4" on the next, 1 opens a group, 2 opens another, the
  // comma leaves it open, 3 joins it, and 0 and 4 open their own. The masks are 1, 0b110, 0 and
  // 0b1000.
  std::size_t at = 0;
  while (at < text.size()) {
    if (blank(text[at])) {
      ++at;
      continue;
    }
    // The comma only marks the group as open, and blanks leave the mark alone, so "5, 6" and "5,6"
    // read the same.
    if (text[at] == ',') {
      open_group_ = true;
      ++at;
      continue;
    }
    std::size_t end = std::min(text.find_first_of(" \t,", at), text.size());
    std::string_view word = text.substr(at, end - at);
    at = end;
    // A number after a comma joins the last group, unless the list is still empty and there is
    // none to join. The limit is tested only when a group is added, as it counts threads or picks,
    // not the numbers within them.
    if (!open_group_ || out.empty()) {
      if (out.size() == static_cast<std::size_t>(list.limit))
        return refuse("THE LIST IS LONGER THAN THE LIMIT OF " + std::to_string(list.limit) + " " +
                      list.many);
      out.push_back(0);
    }
    open_group_ = false;
    std::optional<long long> n = whole(word);
    if (!n) return refuse(std::string(item.one) + " " + quoted(word) + " IS NOT A WHOLE NUMBER");
    if (*n < 0)
      return refuse(std::string(item.one) + " " + quoted(word) + " IS NOT A " + item.one +
                    " NUMBER");
    if (*n > item.limit) return refuse(beyond_limit(item, quoted(word)));
    // A 0 sets no bit, but its group has been added, so the thread or pick keeps its place in the
    // list. The range checks above must come first: they keep the shift from being negative or
    // beyond the item's limit.
    if (*n > 0) out.back() |= Mask{1} << (*n - 1);
  }
  return true;
}

// A row of 0 and 1 (blanks between them passed over): bit i for the (i+1)th.
bool DtxReader::row(std::string_view text, const Kind& across, Mask& out, int& width) {
  // The leftmost digit is the lowest bit: "0110 0110" sets bits 1, 2, 5 and 6 and has a width of
  // 8. Zeros count towards the width, so a tie-up column without a tie still makes a treadle.
  out = 0;
  width = 0;
  for (char c : text) {
    if (blank(c)) continue;
    if (c != '0' && c != '1')
      return refuse("A ROW HOLDS " + quoted(std::string_view(&c, 1)) + ": ONLY 0 AND 1");
    // Checked before the digit is used, so the shift below stays under the limit.
    if (width == across.limit)
      return refuse("THE ROW IS LONGER THAN THE LIMIT OF " + std::to_string(across.limit) + " " +
                    across.many);
    if (c == '1') out |= Mask{1} << width;
    ++width;
  }
  return true;
}

// Whole numbers from 0 to `most` parted by blanks, one per thread or pick.
bool DtxReader::numbers(std::string_view text, long long most, const Kind& list,
                        std::vector<Ref>& out) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (blank(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    std::string_view word = text.substr(at, end - at);
    at = end;
    // The limit applies to the section's whole list, which may be spread over several lines, as
    // `out` carries on from one call to the next.
    if (out.size() == static_cast<std::size_t>(list.limit))
      return refuse("THE LIST IS LONGER THAN THE LIMIT OF " + std::to_string(list.limit) + " " +
                    list.many);
    std::optional<long long> n = whole(word);
    if (!n || *n < 0 || *n > most)
      return refuse(quoted(word) + " IS NOT A NUMBER FROM 0 TO " + std::to_string(most));
    // The cast fits because callers pass at most max_palette or max_units as `most`.
    out.push_back({static_cast<int>(*n), line_});
  }
  return true;
}

// "255,0,0": red, green and blue from 0 to 255.
bool DtxReader::colour(std::string_view text) {
  if (palette_.size() == static_cast<std::size_t>(max_palette))
    return refuse("THE PALETTE HAS MORE THAN " + std::to_string(max_palette) + " COLOURS");
  std::uint8_t channel[3] = {};
  for (int i = 0; i < 3; ++i) {
    std::size_t comma = text.find(',');
    std::string_view item = trim(text.substr(0, comma));
    // A comma must follow the first and second values and must not follow the third. "255,0" fails
    // at the second value, which has no comma after it, and "1,2,3,4" fails at the third, which
    // has one.
    if (item.empty() || (i == 2) != (comma == std::string_view::npos))
      return refuse("A COLOUR NEEDS THREE VALUES: RED,GREEN,BLUE");
    std::optional<long long> v = whole(item);
    if (!v) return refuse("COLOUR VALUE " + quoted(item) + " IS NOT A WHOLE NUMBER");
    if (*v < 0 || *v > 255)
      return refuse("COLOUR VALUE " + quoted(item) + " IS OUTSIDE THE RANGE 0,255");
    channel[i] = static_cast<std::uint8_t>(*v);
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
  }
  palette_.push_back({channel[0], channel[1], channel[2]});
  return true;
}

// Opens a section. The section and its name are set before the check for repeats, so that a
// refusal names the repeated section. Names match in either case, and an unknown section may come
// more than once.
bool DtxReader::header(std::string_view name) {
  name = trim(name);
  section_ = Section::other;
  section_name_ = quoted(name);
  for (const Known& k : known_sections)
    if (upper(std::string(name)) == k.name) {
      section_ = k.section;
      section_name_ = k.name;
    }
  // A comma at the end of one section must not join the first number of the next to an old group.
  open_group_ = false;
  first_line_ = true;
  if (section_ == Section::other) return true;
  bool& seen = seen_[static_cast<std::size_t>(section_)];
  if (seen) return refuse("THE SECTION COMES A SECOND TIME");
  seen = true;
  return true;
}

// "%%shafts 4"; in the tie-up or the liftplan "%%%%sinking" for a sinking shed.
bool DtxReader::setting(std::string_view text) {
  while (!text.empty() && text[0] == '%') text.remove_prefix(1);
  std::size_t gap = std::min(text.find_first_of(" \t"), text.size());
  std::string key = upper(std::string(text.substr(0, gap)));
  std::string_view value = trim(text.substr(gap));
  // The shed word has no value, so it is handled before settings without a value are passed over.
  // Tie-up and liftplan each have a shed flag of their own, and the word changes only that of the
  // section it stands in.
  if (section_ == Section::tieup && key == "SINKING") weaving_.tieup_rising = false;
  if (section_ == Section::liftplan && key == "SINKING") weaving_.liftplan_rising = false;
  if (section_ != Section::info || value.empty()) return true;
  if (key == "SHAFTS") return count(value, harness, weaving_.harnesses);
  if (key == "TREADLES") return count(value, treadle, weaving_.treadles);
  if (key == "ENDS") return count(value, thread, weaving_.threads);
  if (key == "PICKS") return count(value, pick, weaving_.picks);
  return true;
}

// Takes one trimmed line that is not empty and adds it to what the current section has gathered.
// The limits on rows and notes are checked here before the list grows; the other lists check
// theirs in the methods called.
bool DtxReader::data(std::string_view text) {
  bool first = first_line_;
  first_line_ = false;
  switch (section_) {
    case Section::description:
      // Only the section's first data line becomes the title. Empty lines never reach this method,
      // so blank lines above the title do no harm.
      if (first) title_ = text_of(text, max_title);
      return true;
    case Section::imprint:
      // "PCW 4.2.0 Silver": the program's edition, then its version.
      if (first) {
        // "PCW 4.2.0 Silver" splits at its first blank into the program "Fiberworks PCW" and the
        // version "4.2.0 Silver". Without a blank the version gets an empty text.
        std::size_t gap = std::min(text.find_first_of(" \t"), text.size());
        program_ = text_of("Fiberworks " + std::string(text.substr(0, gap)), max_program);
        version_ = text_of(text.substr(gap), max_version);
      }
      return true;
    case Section::threading:
      return groups(text, harness, thread, weaving_.threading);
    case Section::treadling:
      return groups(text, treadle, pick, weaving_.treadling);
    case Section::tieup: {
      if (tieup_rows_.size() == static_cast<std::size_t>(max_harnesses))
        return refuse("THE TIE-UP HAS MORE ROWS THAN THE LIMIT OF " +
                      std::to_string(max_harnesses) + " HARNESSES");
      int width = 0;
      // The row is added first and filled in place. If it is refused, a partly filled row stays
      // behind, which does not matter because reading ends there.
      if (!row(text, treadle, tieup_rows_.emplace_back(), width)) return false;
      // Rows may differ in length. The widest sets the number of treadles, and the missing columns
      // of a shorter row count as 0.
      tieup_width_ = std::max(tieup_width_, width);
      return true;
    }
    case Section::liftplan: {
      if (weaving_.liftplan.size() == static_cast<std::size_t>(max_picks))
        return refuse("THE LIFTPLAN HAS MORE ROWS THAN THE LIMIT OF " + std::to_string(max_picks) +
                      " PICKS");
      int width = 0;
      // Rows stand in pick order, the first for pick 1, and are not turned over as the tie-up's
      // are. The width is needed only for the call.
      return row(text, harness, weaving_.liftplan.emplace_back(), width);
    }
    case Section::palette:
      return colour(text);
    case Section::warp_colours:
      return numbers(text, max_palette, thread, warp_colours_);
    case Section::weft_colours:
      return numbers(text, max_palette, pick, weft_colours_);
    case Section::warp_spacing:
      return numbers(text, max_units, thread, warp_spacing_);
    case Section::weft_spacing:
      return numbers(text, max_units, pick, weft_spacing_);
    case Section::warp_thickness:
      return numbers(text, max_units, thread, warp_thickness_);
    case Section::weft_thickness:
      return numbers(text, max_units, pick, weft_thickness_);
    case Section::notes:
      if (notes_.size() == max_note_lines)
        return refuse("THE NOTES ARE LONGER THAN " + std::to_string(max_note_lines) + " LINES");
      // The line has already been trimmed, so a note loses its indentation, and blank lines
      // between notes are not kept.
      notes_.push_back(text_of(text, max_title));
      // Kept text within what a WIF file holds, so the draft converts.
      if ((notes_bytes_ += notes_.back().size() + 8) > max_kept_bytes)
        return refuse("THE NOTES ARE LONGER THAN " + std::to_string(max_kept_bytes >> 20) + " MB");
      return true;
    default:
      return true;  // the file's contents list, its private section, others
  }
}

// The order of the tests matters. Nothing after the end section is read, not even a header, and
// text before the first header is passed over. In the notes and the description a line starting
// with "%" is text, elsewhere it is a setting.
bool DtxReader::line(std::string_view text) {
  text = trim(text);
  if (text.empty() || section_ == Section::end) return true;
  if (text.substr(0, 2) == "@@") return header(text.substr(2));
  if (section_ == Section::none) return true;
  if (text[0] == '%' && section_ != Section::notes && section_ != Section::description)
    return setting(text);
  return data(text);
}

// Colours named by their place in the palette, from 0.
bool DtxReader::colours(const char* section, const std::vector<Ref>& refs, int count, Rgb base,
                        std::vector<Rgb>& out) {
  // Threads or picks beyond the end of the list keep the base colour. Entries beyond `count` are
  // passed over without a check, so a bad palette place there is no refusal.
  out.assign(count, base);
  for (int i = 0; i < count && i < static_cast<int>(refs.size()); ++i) {
    if (refs[i].value >= static_cast<int>(palette_.size())) {
      // Set directly and not through refuse(), because finish() has by now cleared the line and
      // section that refuse() would report.
      refusal_ = {refs[i].line, section,
                  "COLOUR " + std::to_string(refs[i].value) + " IS NOT IN THE COLOUR PALETTE"};
      return false;
    }
    out[i] = palette_[refs[i].value];
  }
  return true;
}

std::optional<Draft> DtxReader::finish(std::vector<std::string>& warnings) {
  line_ = 0;
  section_name_.clear();
  if (!seen_[static_cast<std::size_t>(Section::threading)]) {
    refuse("THERE IS NO THREADING SECTION");
    return std::nullopt;
  }
  // The tie-up's bottom row is harness 1; its columns are the treadles.
  Weaving& w = weaving_;
  w.has_tieup = seen_[static_cast<std::size_t>(Section::tieup)];
  w.has_treadling = seen_[static_cast<std::size_t>(Section::treadling)];
  w.has_liftplan = seen_[static_cast<std::size_t>(Section::liftplan)];
  w.tieup.assign(tieup_width_, 0);
  int rows = static_cast<int>(tieup_rows_.size());
  for (int r = 0; r < rows; ++r)
    for (int t = 0; t < tieup_width_; ++t)
      if (tieup_rows_[r] >> t & 1) w.tieup[t] |= Mask{1} << (rows - 1 - r);

  Draft d;
  weave_into(w, d, warnings);
  // The header names the treadles; a treadling past them is taken (the
  // tie-up's columns there tie nothing), and said, for another program may
  // refuse the file.
  Mask pressed = 0;
  for (Mask m : w.treadling) pressed |= m;
  int highest = pressed ? 64 - std::countl_zero(pressed) : 0;
  if (!d.liftplan() && w.treadles > 0 && highest > w.treadles)
    warnings.push_back("THE TREADLING PRESSES TREADLE " + std::to_string(highest) +
                       "; THE FILE HAS " + std::to_string(w.treadles) +
                       (w.treadles == 1 ? " TREADLE" : " TREADLES"));
  d.title = title_;
  d.program = program_.empty() ? "Fiberworks" : program_;
  // A version the same as the suite's reads as the suite's own, as in WIF,
  // so that the draft converted and read back is the same draft.
  if (version_ != VOLAN_VERSION) d.program_version = version_;
  d.notes = std::move(notes_);

  // Without a list, the warp takes the palette's first colour and the weft
  // its second.
  Rgb warp = palette_.empty() ? default_warp_colour : palette_[0];
  Rgb weft = palette_.size() < 2 ? default_weft_colour : palette_[1];
  if (!colours("WARP COLORS", warp_colours_, d.threads(), warp, d.warp_colours) ||
      !colours("WEFT COLORS", weft_colours_, d.pick_count(), weft, d.weft_colours))
    return std::nullopt;

  double spacing = centimetres(default_spacing_units);
  d.warp = {"Centimeters", spacing, 0};
  d.weft = d.warp;
  auto per_thread = [](const std::vector<Ref>& refs, bool given, int count, double base,
                       std::vector<double>& out) {
    if (!given) return;
    out.assign(count, base);
    // 0, as in WIF, is none given: the thread takes the yarn's.
    for (int i = 0; i < count && i < static_cast<int>(refs.size()); ++i)
      if (refs[i].value > 0) out[i] = centimetres(refs[i].value);
    if (std::none_of(out.begin(), out.end(), [](double v) { return v > 0; })) out.clear();
  };
  auto given = [&](Section s) { return seen_[static_cast<std::size_t>(s)]; };
  per_thread(warp_spacing_, given(Section::warp_spacing), d.threads(), spacing, d.warp_spacing);
  per_thread(weft_spacing_, given(Section::weft_spacing), d.pick_count(), spacing, d.weft_spacing);
  per_thread(warp_thickness_, given(Section::warp_thickness), d.threads(), 0, d.warp_thickness);
  per_thread(weft_thickness_, given(Section::weft_thickness), d.pick_count(), 0, d.weft_thickness);
  return d;
}

// Refuses an oversized file before looking at its content, then drops a UTF-8 byte order mark and
// everything from a Ctrl-Z on, the old DOS end-of-file mark. The first refused line ends the
// reading, and no warnings are returned with a refusal.
ReadResult DtxReader::read(std::string_view text) {
  if (text.size() > max_dtx_bytes)
    return {std::nullopt,
            {0, "", "THE FILE IS LARGER THAN " + std::to_string(max_dtx_bytes >> 20) + " MB"},
            {}};
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  text = text.substr(0, text.find('\x1A'));
  while (!text.empty()) {
    ++line_;
    std::size_t end = text.find_first_of("\r\n");
    if (!line(text.substr(0, end))) return {std::nullopt, refusal_, {}};
    if (end == std::string_view::npos) break;
    // CR LF counts as one line end, and a lone CR or LF also ends a line. Taking the pair as two
    // would put the line numbers in refusals too high.
    bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
  }
  ReadResult result;
  result.draft = finish(result.warnings);
  if (!result.draft) return {std::nullopt, refusal_, {}};
  return result;
}

}  // namespace

// A new reader for each call, so nothing gathered from one file reaches the next.
ReadResult parse_dtx(std::string_view text) { return DtxReader().read(text); }

}  // namespace volan::draft
