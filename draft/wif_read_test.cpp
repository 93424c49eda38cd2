#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "draft/wif.h"

namespace volan::draft {
namespace {

// A four-harness twill as a weaving program writes it, one entry a line.
const char* const base_lines[] = {
    "[WIF]",        // 1
    "Version=1.1",  // 2
    "Source Program=Weaver",
    "[CONTENTS]",  // 4
    "WEAVING=true",
    "THREADING=true",
    "[TEXT]",  // 7
    "Title=Base",
    "[WEAVING]",         // 9
    "Shafts=4",          // 10
    "Treadles=4",        // 11
    "Rising Shed=true",  // 12
    "[WARP]",            // 13
    "Threads=4",         // 14
    "Color=1",           // 15
    "[WEFT]",            // 16
    "Threads=4",         // 17
    "Color=2",           // 18
    "[COLOR PALETTE]",   // 19
    "Form=RGB",          // 20
    "Range=0,255",       // 21
    "[COLOR TABLE]",     // 22
    "1=255,0,0",         // 23
    "2=0,0,255",         // 24
    "[THREADING]",       // 25
    "1=1",               // 26
    "2=2",               // 27
    "3=3",               // 28
    "4=4",               // 29
    "[TIEUP]",           // 30
    "1=1,2",             // 31
    "2=2,3",             // 32
    "3=3,4",             // 33
    "4=1,4",             // 34
    "[TREADLING]",       // 35
    "1=1",               // 36
    "2=2",               // 37
    "3=3",               // 38
    "4=4",               // 39
};
constexpr int base_size = sizeof base_lines / sizeof base_lines[0];

// The base file with lines from..to (from 1) replaced by `text` (nothing:
// the lines go).
struct Edit {
  int from, to;
  std::string text;
};
std::string base_with(std::vector<Edit> edits = {}) {
  std::string out;
  for (int n = 1; n <= base_size; ++n) {
    bool done = false;
    for (const Edit& e : edits) {
      if (n < e.from || n > e.to) continue;
      if (n == e.from && !e.text.empty()) out += e.text + "\n";
      done = true;
    }
    if (!done) out += std::string(base_lines[n - 1]) + "\n";
  }
  return out;
}
Edit line(int n, std::string text) { return {n, n, std::move(text)}; }

// The base file's colour table, as a draft keeps it when its colours in
// use are no longer those it lists.
const std::vector<draft::ColourEntry> as_listed = {{1, {255, 0, 0}}, {2, {0, 0, 255}}};

Draft base() {
  Draft d;
  d.title = "Base";
  d.program = "Weaver";
  d.harnesses = 4;
  d.treadles = 4;
  d.threading = {0b0001, 0b0010, 0b0100, 0b1000};
  d.tieup = {0b0011, 0b0110, 0b1100, 0b1001};
  d.picks = {0b0001, 0b0010, 0b0100, 0b1000};
  d.warp_colours.assign(4, Rgb{255, 0, 0});
  d.weft_colours.assign(4, Rgb{0, 0, 255});
  return d;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// UTF-8 text (no more than the two- and four-byte forms used here) saved as
// UTF-16 with its byte-order mark.
std::string utf16(const std::string& utf8, bool little) {
  std::vector<std::uint32_t> units;
  for (std::size_t at = 0; at < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[at]);
    auto next = [&](int i) { return static_cast<unsigned char>(utf8[at + i]) & 0x3Fu; };
    std::uint32_t c;
    if (b < 0x80) {
      c = b, at += 1;
    } else if (b < 0xE0) {
      c = (b & 0x1Fu) << 6 | next(1), at += 2;
    } else {
      c = (b & 0x07u) << 18 | next(1) << 12 | next(2) << 6 | next(3), at += 4;
    }
    if (c >= 0x10000) {
      units.push_back(0xD800 + ((c - 0x10000) >> 10));
      units.push_back(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units.push_back(c);
    }
  }
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (std::uint32_t u : units) {
    char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += little ? lo : hi;
    out += little ? hi : lo;
  }
  return out;
}

std::string shown(const Draft& d) {
  std::ostringstream s;
  s << "harnesses " << d.harnesses << " treadles " << d.treadles << " rising " << d.rising_shed
    << " title '" << d.title << "' program '" << d.program << "'\nthreading";
  for (Mask m : d.threading) s << ' ' << m;
  s << "\ntieup";
  for (Mask m : d.tieup) s << ' ' << m;
  s << "\npicks";
  for (Mask m : d.picks) s << ' ' << m;
  s << "\nwarp";
  for (Rgb c : d.warp_colours) s << ' ' << +c.r << ',' << +c.g << ',' << +c.b;
  s << "\nweft";
  for (Rgb c : d.weft_colours) s << ' ' << +c.r << ',' << +c.g << ',' << +c.b;
  s << "\nunits " << d.warp.units << ' ' << d.weft.units << " text";
  for (const TextEntry& e : d.text) s << " '" << e.key << "'='" << e.value << "'";
  s << "\nnotes";
  for (const std::string& n : d.notes) s << " '" << n << "'";
  for (const OtherSection& o : d.other_sections) {
    s << "\n[" << o.name << "]";
    for (const std::string& l : o.lines) s << " '" << l << "'";
  }
  return s.str();
}

struct Variant {
  const char* what;
  std::string text;
  std::function<void(Draft&)> differs = [](Draft&) {};  // how the draft read differs from base()
};

TEST(ParseWif, TakesWhatWeavingProgramsWrite) {
  std::string sections_reversed;
  {
    std::string text = base_with();
    std::vector<std::string> sections;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t next = text.find("\n[", at + 1);
      next = next == std::string::npos ? text.size() : next + 1;
      sections.push_back(text.substr(at, next - at));
      at = next;
    }
    for (auto s = sections.rbegin(); s != sections.rend(); ++s) sections_reversed += *s;
  }
  const Variant variants[] = {
      {"the base file", base_with()},
      {"section and key names in any case",
       replaced(replaced(replaced(replaced(base_with(), "[WEAVING]", "[weaving]"), "Rising Shed",
                                  "RISING shed"),
                         "[COLOR TABLE]", "[Color Table]"),
                "Threads=", "threads=")},
      {"blanks around =", replaced(base_with(), "=", " \t= ")},
      {"comment lines, inside sections too",
       "; made by hand\n" + replaced(base_with(), "\n[", "\n;[NOT A SECTION]\n  ; indented\n[")},
      {"CR LF line ends", replaced(base_with(), "\n", "\r\n")},
      {"CR line ends, as older Macintosh programs write", replaced(base_with(), "\n", "\r")},
      {"CR CR LF line ends, from a copy that added a CR", replaced(base_with(), "\n", "\r\r\n")},
      {"no line end after the last line", base_with().substr(0, base_with().size() - 1)},
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + base_with()},
      {"a DOS end-of-file mark (Ctrl-Z) after the last line", base_with() + "\x1A"},
      {"a DOS end-of-file mark ending the last line, and what follows it",
       base_with().substr(0, base_with().size() - 1) + "\x1A\r\n\x1A\x1A"},
      {"UTF-16, little-endian, as Windows editors save Unicode text",
       utf16(replaced(base_with(), "Title=Base", "Title=Caf\xC3\xA9 \xF0\x9F\xA7\xB6"), true),
       [](Draft& d) { d.title = "Caf\xC3\xA9 \xF0\x9F\xA7\xB6"; }},
      {"UTF-16, big-endian, CR LF", utf16(replaced(base_with(), "\n", "\r\n"), false)},
      {"[CONTENTS] values as 1", base_with({line(5, "WEAVING=1"), line(6, "THREADING=yes")})},
      {"Rising Shed as yes", base_with({line(12, "Rising Shed=yes")})},
      {"Rising Shed as on", base_with({line(12, "Rising Shed=ON")})},
      {"Rising Shed as 1", base_with({line(12, "Rising Shed=1")})},
      {"Rising Shed as True", base_with({line(12, "Rising Shed=True")})},
      {"no Rising Shed: rising", base_with({line(12, "")})},
      {"a threading longer than the thread count", base_with({line(14, "Threads=2")})},
      {"no thread counts at all", base_with({line(14, ""), line(17, "")})},
      {"colour range 0-999",
       base_with({line(21, "Range=0,999"), line(23, "1=999,0,0"), line(24, "2=0,0,999")})},
      {"colour range 0-65535",
       base_with({line(21, "Range=0,65535"), line(23, "1=65535,0,0"), line(24, "2=0,0,65535")})},
      {"every warp thread listed in [WARP COLORS]",
       base_with({line(15, "Color=2"),
                  line(22, "[WARP COLORS]\n1=1\n2=1\n3=1\n4=1\n[COLOR TABLE]")})},
      {"[WARP COLORS] in the old form index,r,g,b",
       base_with({line(15, "Color=2"),
                  line(22,
                       "[WARP COLORS]\n1=1,255,0,0\n2=1,255,0,0\n3=1\n4=1,9,9,9\n"
                       "[COLOR TABLE]")})},
      {"[WARP] Color in the old form", base_with({line(15, "Color=1,255,0,0")})},
      {"sections in reverse order", sections_reversed},
      {"empty sections",
       base_with({line(6, "THREADING=true\nNOTES=true\n[NOTES]\n[WARP COLORS]")})},
      {"[COLOR PALETTE] after the table",
       base_with({{19, 21, ""}, line(25, "[COLOR PALETTE]\nRange=0,255\n[THREADING]")})},
      {"[COLOR PALETTE] without Form", base_with({line(20, "")})},
      {"no [COLOR PALETTE]: range 0-255", base_with({{19, 21, ""}})},
      {"Shafts and Treadles smaller than the lists use",
       base_with({line(10, "Shafts=2"), line(11, "Treadles=0")})},
      {"unknown sections and keys, kept",
       base_with({line(13, "[PRIVATE WEAVER 7]\nanything at all\n;\n  x=[y] \n[WARP]\nSpacing=0.1\n"
                           "Units=Centimeters\nSymbol=|")}),
       [](Draft& d) {
         d.other_sections = {{"PRIVATE WEAVER 7", {"anything at all", ";", "  x=[y] "}}};
         d.warp.spacing = 0.1;
         d.warp.units = "Centimeters";
         d.other_entries = {{"WARP", {"Symbol=|"}}};
       }},
      {"lines longer than 4096 characters in notes and sections not read",
       base_with({line(13, "[NOTES]\n1=" + std::string(5000, 'n') + "\n[PRIVATE WEAVER]\n" +
                           std::string(5000, 'p') + "\n[WARP]")}),
       [](Draft& d) {
         d.notes = {std::string(5000, 'n')};
         d.other_sections = {{"PRIVATE WEAVER", {std::string(5000, 'p')}}};
       }},
      {"an empty Range: 0-255", base_with({line(21, "Range=")})},
      {"spacing and thickness as programs write them, empty ones passed over",
       base_with({line(14, "Threads=4\nSpacing=.5\nThickness=+2.\nUnits="),
                  line(17, "Threads=4\nSpacing=1E-2\nThickness=0,25"),
                  line(25, "[WARP THICKNESS]\n3=\n4=3\n[THREADING]")}),
       [](Draft& d) {
         d.warp = {"Inches", 0.5, 2};
         d.weft = {"Inches", 0.01, 0.25};
         d.warp_thickness = {2, 2, 2, 3};
       }},
      {"empty entries and empty values",
       base_with({line(31, "1=1,,2,"), line(14, "Threads="), line(18, "Color=2"),
                  line(39, "4=4\n[WEFT COLORS]\n2=")})},
      {"a later entry replaces an earlier one", base_with({line(26, "1=3\n1=1")})},
      {"several harnesses on one thread, several treadles on one pick",
       base_with({line(27, "2=2,4"), line(39, "4=1,3")}),
       [](Draft& d) {
         d.threading[1] = 0b1010;
         d.picks[3] = 0b0101;
       }},
      {"a thread count larger than the threading: unthreaded threads",
       base_with({line(14, "Threads=6")}),
       [](Draft& d) {
         d.threading.resize(6);
         d.warp_colours.resize(6, Rgb{255, 0, 0});
       }},
      {"a thread left out of the threading", base_with({line(28, "")}),
       [](Draft& d) { d.threading[2] = 0; }},
      {"a weft count larger than the treadling", base_with({line(17, "Threads=5")}),
       [](Draft& d) {
         d.picks.push_back(0);
         d.weft_colours.push_back(Rgb{0, 0, 255});
       }},
      {"a six-treadle tie-up for a four-treadle draft",
       base_with({line(34, "4=1,4\n5=1\n6=2,4")}),
       [](Draft& d) {
         d.treadles = 6;
         d.tieup.push_back(0b0001);
         d.tieup.push_back(0b1010);
       }},
      {"a tie-up beyond Shafts", base_with({line(34, "4=1,6")}),
       [](Draft& d) {
         d.harnesses = 6;
         d.tieup[3] = 0b100001;
       }},
      {"sinking shed", base_with({line(12, "Rising Shed=false")}),
       [](Draft& d) { d.rising_shed = false; }},
      {"sinking shed as no", base_with({line(12, "rising shed = no")}),
       [](Draft& d) { d.rising_shed = false; }},
      {"sinking shed as off and 0", base_with({line(12, "Rising Shed=off\nRising Shed=0")}),
       [](Draft& d) { d.rising_shed = false; }},
      {"a liftplan",
       base_with({line(11, "Treadles=0"), {30, 39, "[LIFTPLAN]\n1=1,2\n2=2,3\n3=3,4\n4=1,4"}}),
       [](Draft& d) {
         d.treadles = 0;
         d.tieup.clear();
         d.picks = {0b0011, 0b0110, 0b1100, 0b1001};
       }},
      {"a liftplan beside an empty tie-up",
       base_with({{31, 39, "[LIFTPLAN]\n1=1,2\n2=2,3\n3=3,4\n4=1,5"}}),
       [](Draft& d) {
         d.harnesses = 5;
         d.treadles = 0;
         d.tieup.clear();
         d.picks = {0b0011, 0b0110, 0b1100, 0b10001};
       }},
      {"a treadling beside a liftplan: the treadling holds",
       base_with({line(39, "4=4\n[LIFTPLAN]\n1=1,2,3")})},
      {"sparse [WARP COLORS]: the others take [WARP] Color",
       base_with({line(22, "[WARP COLORS]\n3=2\n[COLOR TABLE]")}),
       [](Draft& d) { d.warp_colours[2] = Rgb{0, 0, 255}; }},
      {"sparse [WEFT COLORS], one beyond the picks",
       base_with({line(22, "[WEFT COLORS]\n1=1\n9=3\n[COLOR TABLE]")}),
       [](Draft& d) { d.weft_colours[0] = Rgb{255, 0, 0}; }},
      {"colours scaled from 0-999",
       base_with({line(21, "Range=0,999"), line(23, "1=500,1,998")}),
       [](Draft& d) {
         d.warp_colours.assign(4, Rgb{128, 0, 255});
         d.weft_colours.assign(4, Rgb{0, 0, 65});
       }},
      {"a range that does not start at 0",
       base_with({line(21, "Range=100,355"), line(23, "1=355,100,227"), line(24, "2=100,100,355")}),
       [](Draft& d) { d.warp_colours.assign(4, Rgb{255, 0, 127}); }},
      {"no [COLOR TABLE]: a white warp and a blue weft", base_with({{22, 24, ""}}),
       [](Draft& d) {
         d.warp_colours.assign(4, Rgb{255, 255, 255});
         d.weft_colours.assign(4, Rgb{0, 0, 170});
       }},
      {"no colours named: a white warp and a blue weft", base_with({line(15, ""), line(18, "")}),
       [](Draft& d) {
         d.warp_colours.assign(4, Rgb{255, 255, 255});
         d.weft_colours.assign(4, Rgb{0, 0, 170});
         d.colour_table = as_listed;  // no longer the colours in use: kept as it came
       }},
      {"a title with a tab, blanks around it",
       base_with({line(8, "Title=  Rosepath\tfor a table runner  ")}),
       [](Draft& d) { d.title = "Rosepath for a table runner"; }},
      {"a title and program in Windows-1252, as Windows programs save them",
       base_with({line(3, "Source Program=V\xE4vare"),
                  line(8, "Title=Caf\xE9 \x93Rosengang\x94 \x80 \x81")}),
       [](Draft& d) {
         d.program = "V\xC3\xA4vare";
         d.title =
             "Caf\xC3\xA9 \xE2\x80\x9CRosengang\xE2\x80\x9D \xE2\x82\xAC \xEF\xBF\xBD";
       }},
      {"a title in UTF-8 stays as it is", base_with({line(8, "Title=Caf\xC3\xA9 \xE2\x82\xAC")}),
       [](Draft& d) { d.title = "Caf\xC3\xA9 \xE2\x82\xAC"; }},
      {"no title, no program", base_with({line(3, ""), line(8, "")}),
       [](Draft& d) { d.title = d.program = ""; }},
      {"an empty threading: the draft has no threads",
       base_with({{14, 15, ""}, {26, 29, ""}}),
       [](Draft& d) {
         d.threading.clear();
         d.warp_colours.clear();
         d.colour_table = as_listed;
       }},
  };
  for (const Variant& v : variants) {
    ReadResult r = parse_wif(v.text);
    EXPECT_TRUE(r.draft) << v.what << ": " << describe(r.refusal, "f.wif");
    if (!r.draft) continue;
    Draft want = base();
    v.differs(want);
    EXPECT_EQ(shown(*r.draft), shown(want)) << v.what;
    EXPECT_TRUE(*r.draft == want) << v.what;
    EXPECT_EQ(r.warnings, std::vector<std::string>{}) << v.what;
  }
}

// Each case that is taken beside its neighbours that stay refused.
struct NoneCase {
  const char* what;
  std::string text;
  std::function<void(Draft&)> differs;  // taken: how the draft differs from base()
  std::vector<std::string> warnings = {};
  const char* refusal = nullptr;  // refused: as describe() gives it for "f.wif"
};
NoneCase refused(const char* what, std::string text, const char* refusal) {
  return {what, std::move(text), nullptr, {}, refusal};
}

TEST(ParseWif, ZeroAndEmptyMeanNoneAndADefaultColourNeedNotBeInTheTable) {
  const char* no_warp_colour = "THE WARP'S COLOUR 0 IS NOT IN THE COLOUR TABLE: WHITE IS TAKEN";
  const Rgb white{255, 255, 255}, blue{0, 0, 170}, red{255, 0, 0};
  std::string lift = "[LIFTPLAN]\n1=1,2\n2=0\n3=0,3,4\n4=";
  const NoneCase cases[] = {
      {"a harness 0: an unthreaded thread", base_with({line(27, "2=0")}),
       [](Draft& d) { d.threading[1] = 0; }},
      {"0 in a list is passed over", base_with({line(29, "4=0,3,4")}),
       [](Draft& d) { d.threading[3] = 0b1100; }},
      {"an empty harness and 00 and +0", base_with({line(27, "2="), line(28, "3=00,+0")}),
       [](Draft& d) { d.threading[1] = d.threading[2] = 0; }},
      refused("a negative harness", base_with({line(27, "2=-1")}),
              "f.wif: LINE 27 [THREADING]: HARNESS -1 IS NOT A HARNESS NUMBER"),
      refused("a harness -0", base_with({line(27, "2=-0")}),
              "f.wif: LINE 27 [THREADING]: HARNESS -0 IS NOT A HARNESS NUMBER"),
      refused("a harness that is a word", base_with({line(27, "2=none")}),
              "f.wif: LINE 27 [THREADING]: HARNESS NONE IS NOT A WHOLE NUMBER"),
      refused("a word beside a 0", base_with({line(29, "4=0,x")}),
              "f.wif: LINE 29 [THREADING]: HARNESS X IS NOT A WHOLE NUMBER"),
      refused("a thread 0 (the key, not the value)", base_with({line(26, "0=")}),
              "f.wif: LINE 26 [THREADING]: THREAD 0 IS NOT A THREAD NUMBER"),
      {"a treadle 0: an empty pick", base_with({line(37, "2=0"), line(38, "3=0,3")}),
       [](Draft& d) { d.picks[1] = 0; }},
      refused("a negative treadle", base_with({line(37, "2=0,-2")}),
              "f.wif: LINE 37 [TREADLING]: TREADLE -2 IS NOT A TREADLE NUMBER"),
      {"a tie-up of 0: an untied treadle", base_with({line(32, "2=0"), line(33, "3=,0,")}),
       [](Draft& d) { d.tieup[1] = d.tieup[2] = 0; }},
      refused("a negative harness in the tie-up", base_with({line(32, "2=0,-3")}),
              "f.wif: LINE 32 [TIEUP]: HARNESS -3 IS NOT A HARNESS NUMBER"),
      {"0 and empty picks of a liftplan", base_with({line(11, "Treadles=0"), {30, 39, lift}}),
       [](Draft& d) {
         d.treadles = 0;
         d.tieup.clear();
         d.picks = {0b0011, 0, 0b1100, 0};
       }},
      refused("a negative harness lifted",
              base_with({line(11, "Treadles=0"), {30, 39, "[LIFTPLAN]\n1=0,-1"}}),
              "f.wif: LINE 31 [LIFTPLAN]: HARNESS -1 IS NOT A HARNESS NUMBER"),
      {"[WARP] Color 0: white, and a warning",
       base_with({line(15, "Color=0")}),
       [&](Draft& d) {
         d.warp_colours.assign(4, white);
         d.colour_table = as_listed;
       },
       {no_warp_colour}},
      {"[WEFT] Color beyond the table: blue",
       base_with({line(18, "Color=3")}),
       [&](Draft& d) {
         d.weft_colours.assign(4, blue);
         d.colour_table = as_listed;
       },
       {"THE WEFT'S COLOUR 3 IS NOT IN THE COLOUR TABLE: BLUE IS TAKEN"}},
      {"[WEFT] Color beyond any table",
       base_with({line(18, "Color=123456")}),
       [&](Draft& d) {
         d.weft_colours.assign(4, blue);
         d.colour_table = as_listed;
       },
       {"THE WEFT'S COLOUR 123456 IS NOT IN THE COLOUR TABLE: BLUE IS TAKEN"}},
      {"Color 0 that no thread needs",
       base_with({line(15, "Color=0"), line(22,
                                            "[WARP COLORS]\n1=1\n2=1\n3=1\n4=1\n"
                                            "[COLOR TABLE]")}),
       [](Draft&) {},
       {no_warp_colour}},
      {"Color 0 and the threads not listed",
       base_with({line(15, "Color=0"), line(22, "[WARP COLORS]\n2=1\n[COLOR TABLE]")}),
       [&](Draft& d) {
         d.warp_colours = {white, red, white, white};
         d.colour_table = as_listed;
       },
       {no_warp_colour}},
      refused("a negative Color", base_with({line(15, "Color=-1")}),
              "f.wif: LINE 15 [WARP]: COLOUR -1 IS NOT A COLOUR NUMBER"),
      refused("a Color that is a word", base_with({line(15, "Color=red")}),
              "f.wif: LINE 15 [WARP]: COLOUR RED IS NOT A WHOLE NUMBER"),
      refused("a thread's colour 0", base_with({line(22, "[WARP COLORS]\n2=0\n[COLOR TABLE]")}),
              "f.wif: LINE 23 [WARP COLORS]: COLOUR 0 IS NOT A COLOUR NUMBER"),
      refused("a thread's colour not in the table",
              base_with({line(22, "[WEFT COLORS]\n2=3\n[COLOR TABLE]")}),
              "f.wif: LINE 23 [WEFT COLORS]: COLOUR 3 IS NOT IN THE COLOUR TABLE"),
  };
  for (const NoneCase& c : cases) {
    ReadResult r = parse_wif(c.text);
    if (c.refusal) {
      EXPECT_FALSE(r.draft) << c.what;
      EXPECT_EQ(describe(r.refusal, "f.wif"), c.refusal) << c.what;
      continue;
    }
    ASSERT_TRUE(r.draft) << c.what << ": " << describe(r.refusal, "f.wif");
    Draft want = base();
    c.differs(want);
    EXPECT_EQ(shown(*r.draft), shown(want)) << c.what;
    EXPECT_TRUE(*r.draft == want) << c.what;
    EXPECT_EQ(r.warnings, c.warnings) << c.what;
  }
}

TEST(ParseWif, SaysWhatTheFileLacks) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> warnings;
    bool lifted = false;  // the liftplan is woven
  } cases[] = {
      {"a threading alone", base_with({{30, 39, ""}}), {"THE FILE HAS NO TREADLING"}},
      {"a treadling of nothing but 0",
       base_with({{36, 39, "1=0\n2=\n3=0,0"}}),
       {"THE FILE HAS NO TREADLING"}},
      {"a liftplan that lifts nothing beside no treadling",
       base_with({{30, 39, "[LIFTPLAN]\n1=0\n2="}}),
       {"THE FILE HAS NO TREADLING"},
       true},
      {"a treadling and no tie-up", base_with({{30, 34, ""}}), {"THE FILE HAS NO TIE-UP"}},
      {"a tie-up of nothing but 0", base_with({{31, 34, "1=0\n4="}}), {"THE FILE HAS NO TIE-UP"}},
      {"a treadling of 0 beside a liftplan that lifts: the liftplan is woven",
       base_with({{36, 39, "1=0\n2=0\n3=\n4=0\n[LIFTPLAN]\n1=1\n2=2,3"}}),
       {},
       true},
      {"a liftplan that lifts, no tie-up", base_with({{30, 39, "[LIFTPLAN]\n1=1"}}), {}, true},
      {"a treadling with no tie-up beside a liftplan that lifts: the liftplan is woven",
       base_with({{30, 34, ""}, line(39, "4=4\n[LIFTPLAN]\n1=1\n2=2,3")}),
       {},
       true},
      {"a tie-up of nothing but 0 beside a liftplan that lifts: the liftplan is woven",
       base_with({{31, 34, "1=0"}, line(39, "4=4\n[LIFTPLAN]\n1=1")}),
       {},
       true},
      {"neither a treadling nor picks nor threads", "[WEAVING]\n[THREADING]\n", {}, true},
  };
  for (const Case& c : cases) {
    ReadResult r = parse_wif(c.text);
    ASSERT_TRUE(r.draft) << c.what << ": " << describe(r.refusal, "f.wif");
    EXPECT_EQ(r.warnings, c.warnings) << c.what;
    EXPECT_EQ(r.draft->liftplan(), c.lifted) << c.what;
  }
  // The liftplan woven beside an empty treadling is the cloth of its own.
  ReadResult both = parse_wif(base_with({{36, 39, "1=0\n[LIFTPLAN]\n1=1\n2=2,3"}}));
  ASSERT_TRUE(both.draft);
  EXPECT_EQ(both.draft->picks, (std::vector<Mask>{0b0001, 0b0110, 0, 0}));
}

TEST(ParseWif, TextOfAnyLengthAndABracketInTextIsText) {
  std::string address(20000, 'a');
  ReadResult r = parse_wif(
      base_with({line(8, "Title=Base\nAuthor=A. Weaver\nAddress=" + address +
                             "\n[not a section\n"
                             "[Also=not one\n[NOTES]\n1=[see the back\n2=\n[ no close\nplain line\n"
                             "x=y=z"),
                 line(26, "; " + std::string(9000, 'c') + "\n1=1")}));
  ASSERT_TRUE(r.draft) << describe(r.refusal, "f.wif");
  EXPECT_EQ(r.draft->title, "Base");
  EXPECT_EQ(r.draft->text, (std::vector<TextEntry>{{"Author", "A. Weaver"},
                                                   {"Address", address},
                                                   {"", "[not a section"},
                                                   {"[Also", "not one"}}));
  EXPECT_EQ(r.draft->notes,
            (std::vector<std::string>{"[see the back", "", "[ no close", "plain line", "x=y=z"}));
  EXPECT_TRUE(r.draft->other_sections.empty());
  EXPECT_EQ(r.draft->threading, base().threading);

  // Control characters in a key are blanks, as the key is written back: a
  // title, and keys that would start a section or a comment, passed over.
  r = parse_wif(base_with({line(8, "\bTitle=Bell\n\x01[WIF]x=4\n\x02;x=5\n\x03Kept=6")}));
  ASSERT_TRUE(r.draft) << describe(r.refusal, "f.wif");
  EXPECT_EQ(r.draft->title, "Bell");
  EXPECT_EQ(r.draft->text, (std::vector<TextEntry>{{"Kept", "6"}}));
}

// Notes numbered out of order are read in the order of their numbers, as a
// reader by number shows them, so they are written back as the file meant.
TEST(ParseWif, NotesGoInTheOrderOfTheirNumbers) {
  ReadResult r = parse_wif(base_with(
      {line(8, "Title=Base\n[NOTES]\n3=third\n1=first\nunder the first\n2=second\n10=last")}));
  ASSERT_TRUE(r.draft) << describe(r.refusal, "f.wif");
  EXPECT_EQ(r.draft->notes,
            (std::vector<std::string>{"first", "under the first", "second", "third", "last"}));
}

struct Broken {
  const char* what;
  std::string text;
  const char* refusal;  // as describe() gives it for "f.wif"
};

TEST(ParseWif, RefusesWithTheLineAndTheReason) {
  std::string long_value(4096 - 6, 'x');
  const Broken cases[] = {
      {"no [WEAVING]", base_with({{9, 12, ""}}), "f.wif: THERE IS NO [WEAVING] SECTION"},
      {"no threading", base_with({{25, 29, ""}}), "f.wif: THERE IS NO [THREADING] SECTION"},
      {"an empty file", "", "f.wif: THERE IS NO [WEAVING] SECTION"},
      {"a harness that is not a whole number", base_with({line(27, "2=1.5")}),
       "f.wif: LINE 27 [THREADING]: HARNESS 1.5 IS NOT A WHOLE NUMBER"},
      {"a negative harness in a list", base_with({line(31, "1=1,-2")}),
       "f.wif: LINE 31 [TIEUP]: HARNESS -2 IS NOT A HARNESS NUMBER"},
      {"a thread 0", base_with({line(26, "0=1")}),
       "f.wif: LINE 26 [THREADING]: THREAD 0 IS NOT A THREAD NUMBER"},
      {"a thread that is a word", base_with({line(26, "first=1")}),
       "f.wif: LINE 26 [THREADING]: THREAD FIRST IS NOT A WHOLE NUMBER"},
      {"a treadle 0 in the tie-up", base_with({line(31, "0=1,2")}),
       "f.wif: LINE 31 [TIEUP]: TREADLE 0 IS NOT A TREADLE NUMBER"},
      {"a negative treadle pressed", base_with({line(38, "3=-1")}),
       "f.wif: LINE 38 [TREADLING]: TREADLE -1 IS NOT A TREADLE NUMBER"},
      {"a pick 0", base_with({line(36, "0=1")}),
       "f.wif: LINE 36 [TREADLING]: PICK 0 IS NOT A PICK NUMBER"},
      {"a colour in the table that is not a whole number", base_with({line(23, "1=255,0.5,0")}),
       "f.wif: LINE 23 [COLOR TABLE]: COLOUR VALUE 0.5 IS NOT A WHOLE NUMBER"},
      {"a colour of two values", base_with({line(23, "1=255,0")}),
       "f.wif: LINE 23 [COLOR TABLE]: A COLOUR NEEDS THREE VALUES: RED,GREEN,BLUE"},
      {"a colour no thread uses beyond the range", base_with({line(24, "2=0,0,255\n3=0,0,300")}),
       "f.wif: LINE 25 [COLOR TABLE]: COLOUR VALUE 300 IS OUTSIDE THE RANGE 0,255"},
      {"a thread number missing", base_with({line(27, " = 2")}),
       "f.wif: LINE 27 [THREADING]: A THREAD NUMBER IS MISSING"},
      {"a colour value beyond the range", base_with({line(24, "2=0,0,256")}),
       "f.wif: LINE 24 [COLOR TABLE]: COLOUR VALUE 256 IS OUTSIDE THE RANGE 0,255"},
      {"a negative colour value", base_with({line(24, "2=0,-1,0")}),
       "f.wif: LINE 24 [COLOR TABLE]: COLOUR VALUE -1 IS OUTSIDE THE RANGE 0,255"},
      {"[WEFT COLORS] naming a colour not in the table",
       base_with({line(22, "[WEFT COLORS]\n2=7\n[COLOR TABLE]")}),
       "f.wif: LINE 23 [WEFT COLORS]: COLOUR 7 IS NOT IN THE COLOUR TABLE"},
      {"an empty table beside a thread's colour",
       base_with({{23, 24, ""}, line(22, "[WARP COLORS]\n1=1\n[COLOR TABLE]")}),
       "f.wif: LINE 23 [WARP COLORS]: COLOUR 1 IS NOT IN THE COLOUR TABLE"},
      {"a colour beyond any table", base_with({line(23, "20001=1,2,3")}),
       "f.wif: LINE 23 [COLOR TABLE]: COLOUR 20001 IS BEYOND THE LIMIT OF 20000 COLOURS"},
      {"harness 65", base_with({line(29, "4=65")}),
       "f.wif: LINE 29 [THREADING]: HARNESS 65 IS BEYOND THE LIMIT OF 64 HARNESSES"},
      {"65 shafts", base_with({line(10, "Shafts=65")}),
       "f.wif: LINE 10 [WEAVING]: 65 HARNESSES ARE BEYOND THE LIMIT OF 64"},
      {"65 treadles", base_with({line(11, "Treadles=65")}),
       "f.wif: LINE 11 [WEAVING]: 65 TREADLES ARE BEYOND THE LIMIT OF 64"},
      {"treadle 65 in the tie-up", base_with({line(34, "65=1")}),
       "f.wif: LINE 34 [TIEUP]: TREADLE 65 IS BEYOND THE LIMIT OF 64 TREADLES"},
      {"treadle 65 pressed", base_with({line(39, "4=65")}),
       "f.wif: LINE 39 [TREADLING]: TREADLE 65 IS BEYOND THE LIMIT OF 64 TREADLES"},
      {"10,001 warp threads", base_with({line(14, "Threads=10001")}),
       "f.wif: LINE 14 [WARP]: 10001 THREADS ARE BEYOND THE LIMIT OF 10000"},
      {"thread 10,001", base_with({line(29, "10001=4")}),
       "f.wif: LINE 29 [THREADING]: THREAD 10001 IS BEYOND THE LIMIT OF 10000 THREADS"},
      {"10,001 picks", base_with({line(17, "Threads=10001")}),
       "f.wif: LINE 17 [WEFT]: 10001 PICKS ARE BEYOND THE LIMIT OF 10000"},
      {"pick 10,001", base_with({line(39, "10001=4")}),
       "f.wif: LINE 39 [TREADLING]: PICK 10001 IS BEYOND THE LIMIT OF 10000 PICKS"},
      {"lifted pick 10,001", base_with({{30, 39, "[LIFTPLAN]\n1=1\n10001=4"}}),
       "f.wif: LINE 32 [LIFTPLAN]: PICK 10001 IS BEYOND THE LIMIT OF 10000 PICKS"},
      {"a thread number of thirty digits",
       base_with({line(29, "999999999999999999999999999999=4")}),
       "f.wif: LINE 29 [THREADING]: THREAD 999999999999999999999999... IS BEYOND THE LIMIT OF "
       "10000 THREADS"},
      {"a negative count", base_with({line(14, "Threads=-4")}),
       "f.wif: LINE 14 [WARP]: -4 IS NOT A NUMBER OF THREADS"},
      {"a count that is not a whole number", base_with({line(10, "Shafts=four")}),
       "f.wif: LINE 10 [WEAVING]: FOUR IS NOT A NUMBER OF HARNESSES"},
      {"a shed neither rising nor sinking", base_with({line(12, "Rising Shed=maybe")}),
       "f.wif: LINE 12 [WEAVING]: MAYBE IS NEITHER TRUE NOR FALSE"},
      {"colours not in RGB", base_with({line(20, "Form=HSV")}),
       "f.wif: LINE 20 [COLOR PALETTE]: COLOURS IN THE FORM HSV CANNOT BE READ, ONLY RGB"},
      {"an empty range", base_with({line(21, "Range=5,5")}),
       "f.wif: LINE 21 [COLOR PALETTE]: RANGE 5,5 IS NOT A RANGE OF COLOUR VALUES"},
      {"a range of one number", base_with({line(21, "Range=255")}),
       "f.wif: LINE 21 [COLOR PALETTE]: RANGE 255 IS NOT A RANGE OF COLOUR VALUES"},
      {"a spacing that is a word", base_with({line(14, "Threads=4\nSpacing=wide")}),
       "f.wif: LINE 15 [WARP]: SPACING WIDE IS NOT A NUMBER"},
      {"a negative thickness", base_with({line(17, "Threads=4\nThickness=-0.1")}),
       "f.wif: LINE 18 [WEFT]: THICKNESS -0.1 IS NOT A NUMBER"},
      {"a spacing of no finite size", base_with({line(14, "Threads=4\nSpacing=1e999")}),
       "f.wif: LINE 15 [WARP]: SPACING 1E999 IS NOT A NUMBER"},
      {"a spacing too small for any size", base_with({line(14, "Threads=4\nSpacing=1e-400")}),
       "f.wif: LINE 15 [WARP]: SPACING 1E-400 IS NOT A NUMBER"},
      {"a spacing in hexadecimal", base_with({line(14, "Threads=4\nSpacing=0x10")}),
       "f.wif: LINE 15 [WARP]: SPACING 0X10 IS NOT A NUMBER"},
      {"a thread's spacing of two decimal commas",
       base_with({line(25, "[WARP SPACING]\n2=0,1,2\n[THREADING]")}),
       "f.wif: LINE 26 [WARP SPACING]: SPACING 0,1,2 IS NOT A NUMBER"},
      {"a pick 0 in [WEFT THICKNESS]", base_with({line(25, "[WEFT THICKNESS]\n0=1\n[THREADING]")}),
       "f.wif: LINE 26 [WEFT THICKNESS]: PICK 0 IS NOT A PICK NUMBER"},
      {"a line without = in the threading", base_with({line(28, "3 3")}),
       "f.wif: LINE 28 [THREADING]: THE LINE HAS NO ="},
      {"a section name without ]", base_with({line(30, "[TIEUP")}),
       "f.wif: LINE 30 [THREADING]: A SECTION NAME WITHOUT ]"},
      {"a line over 4096 characters in the threading",
       base_with({line(26, "1=1" + std::string(4094, ','))}),
       "f.wif: LINE 26 [THREADING]: THE LINE IS LONGER THAN 4096 CHARACTERS"},
      {"a line over 4096 characters in [WARP]", base_with({line(14, "Units=" + long_value + "y")}),
       "f.wif: LINE 14 [WARP]: THE LINE IS LONGER THAN 4096 CHARACTERS"},
      {"a file over 10 MB", base_with() + std::string(max_wif_bytes - base_with().size() + 1, '\n'),
       "f.wif: THE FILE IS LARGER THAN 10 MB"},
  };
  for (const Broken& b : cases) {
    ReadResult r = parse_wif(b.text);
    EXPECT_FALSE(r.draft) << b.what;
    EXPECT_EQ(describe(r.refusal, "f.wif"), b.refusal) << b.what;
  }
}

TEST(ParseWif, TakesALineAndAFileJustWithinTheLimits) {
  std::string units(4096 - 6, 'x');
  ReadResult r = parse_wif(base_with({line(14, "Units=" + units)}));
  ASSERT_TRUE(r.draft) << describe(r.refusal, "f.wif");
  EXPECT_EQ(r.draft->warp.units, units);
  EXPECT_TRUE(parse_wif(base_with({line(14, "Units=" + units + "\r")})).draft);

  std::string text = base_with();
  std::string comment = ";" + std::string(4000, 'c') + "\n";
  while (text.size() + comment.size() <= max_wif_bytes) text += comment;
  text += std::string(max_wif_bytes - text.size(), '\n');
  ASSERT_EQ(text.size(), max_wif_bytes);
  EXPECT_TRUE(parse_wif(text).draft);
}

TEST(Describe, NamesTheFileTheLineAndTheSection) {
  struct Case {
    Refusal refusal;
    const char* expected;
  } cases[] = {
      {{12, "THREADING", "HARNESS 0 IS NOT A HARNESS NUMBER"},
       "twill.wif: LINE 12 [THREADING]: HARNESS 0 IS NOT A HARNESS NUMBER"},
      {{3, "", "A SECTION NAME WITHOUT ]"}, "twill.wif: LINE 3: A SECTION NAME WITHOUT ]"},
      {{0, "", "THERE IS NO [WEAVING] SECTION"}, "twill.wif: THERE IS NO [WEAVING] SECTION"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(c.refusal, "twill.wif"), c.expected);
}

}  // namespace
}  // namespace volan::draft
