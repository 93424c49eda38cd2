/*
 * Checks what format_wif writes in three ways: the exact text for one small draft, single sections
 * cut out of the text, and the draft that parse_wif makes of it again. Tests that look at sections
 * split the text with sections_of and pick one with find, whose null result means the section was
 * not written. small() is the common start, changed field by field; densest() is the other
 * extreme, used to test the size limits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draft/wif.h"
#include "draft/wif_text.h"

namespace volan::draft {
namespace {

constexpr Rgb white{255, 255, 255}, red{200, 0, 0}, black{0, 0, 0};

// Six threads on four harnesses (the fifth unthreaded, the sixth on two), a
// tie-up with a treadle tied to nothing, and a pick with nothing pressed.
Draft small() {
  // Bit 0 of a mask is harness 1 or treadle 1, so the sixth thread's 0b0011 is written as 6=1,2.
  // The zeros (thread 5, treadle 4, pick 3) must leave a gap in their section's numbering, not an
  // empty value.
  Draft d;
  d.title = "Twill";
  d.program = "TREVANS";
  d.harnesses = 4;
  d.treadles = 4;
  d.threading = {0b0001, 0b0010, 0b0100, 0b1000, 0, 0b0011};
  d.tieup = {0b0011, 0b0110, 0b1100, 0};
  d.picks = {0b0001, 0b0010, 0, 0b0100};
  d.warp_colours = {white, white, red, white, white, white};
  d.weft_colours = {black, black, black, black};
  return d;
}

TEST(FormatWif, WritesTheStrictForm) {
  // The table numbers colours by first use, warp before weft: white 1, red 2, black 3. One red
  // thread makes the writer list all six warp threads; the weft is all black, so Color=3 is enough
  // and there is no [WEFT COLORS]. The second argument of format_wif becomes the line that starts
  // with a semicolon.
  const char* expected =
      "[WIF]\r\n"
      "Version=1.1\r\n"
      "Date=April 20, 1997\r\n"
      "Developers=wif@mhsoft.com\r\n"
      "Source Program=TREVANS\r\n"
      "Source Version=1.0.0\r\n"
      "; 2024-05-01 10:30\r\n"
      "\r\n"
      "[CONTENTS]\r\n"
      "TEXT=true\r\n"
      "WEAVING=true\r\n"
      "WARP=true\r\n"
      "WEFT=true\r\n"
      "COLOR PALETTE=true\r\n"
      "COLOR TABLE=true\r\n"
      "WARP COLORS=true\r\n"
      "THREADING=true\r\n"
      "TIEUP=true\r\n"
      "TREADLING=true\r\n"
      "\r\n"
      "[TEXT]\r\n"
      "Title=Twill\r\n"
      "\r\n"
      "[WEAVING]\r\n"
      "Shafts=4\r\n"
      "Treadles=4\r\n"
      "Rising Shed=true\r\n"
      "\r\n"
      "[WARP]\r\n"
      "Threads=6\r\n"
      "Units=Inches\r\n"
      "Color=1\r\n"
      "\r\n"
      "[WEFT]\r\n"
      "Threads=4\r\n"
      "Units=Inches\r\n"
      "Color=3\r\n"
      "\r\n"
      "[COLOR PALETTE]\r\n"
      "Entries=3\r\n"
      "Form=RGB\r\n"
      "Range=0,255\r\n"
      "\r\n"
      "[COLOR TABLE]\r\n"
      "1=255,255,255\r\n"
      "2=200,0,0\r\n"
      "3=0,0,0\r\n"
      "\r\n"
      "[WARP COLORS]\r\n"
      "1=1\r\n"
      "2=1\r\n"
      "3=2\r\n"
      "4=1\r\n"
      "5=1\r\n"
      "6=1\r\n"
      "\r\n"
      "[THREADING]\r\n"
      "1=1\r\n"
      "2=2\r\n"
      "3=3\r\n"
      "4=4\r\n"
      "6=1,2\r\n"
      "\r\n"
      "[TIEUP]\r\n"
      "1=1,2\r\n"
      "2=2,3\r\n"
      "3=3,4\r\n"
      "\r\n"
      "[TREADLING]\r\n"
      "1=1\r\n"
      "2=2\r\n"
      "4=3\r\n";
  EXPECT_EQ(format_wif(small(), "2024-05-01 10:30"), expected);
}

// The sections of a file in order, each with its lines.
struct Section {
  std::string name;
  std::vector<std::string> lines;
};
// Blank lines and those that start with a semicolon are dropped. The first line kept must be a
// section header, since an entry goes into out.back(), which needs a section to be there.
std::vector<Section> sections_of(const std::string& text) {
  std::vector<Section> out;
  for (std::size_t at = 0; at < text.size();) {
    // Without a final line end this is npos: substr then takes the rest of the text, and at is set
    // to its size, which ends the loop.
    std::size_t end = text.find("\r\n", at);
    std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 2;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[')
      out.push_back({line.substr(1, line.size() - 2), {}});
    else
      out.back().lines.push_back(line);
  }
  return out;
}
// The pointer leads into the vector passed in, so it is good only while that vector lives.
const Section* find(const std::vector<Section>& sections, const std::string& name) {
  for (const Section& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

TEST(FormatWif, ALiftplanHasNoTieUpAndNoTreadles) {
  Draft d = small();
  // No treadles makes this a liftplan: a pick's mask now names harnesses, so 0b1001 is written as
  // 3=1,4.
  d.treadles = 0;
  d.tieup.clear();
  d.picks = {0b0011, 0, 0b1001};
  d.weft_colours.resize(3);
  std::vector<Section> s = sections_of(format_wif(d));
  ASSERT_TRUE(find(s, "LIFTPLAN"));
  EXPECT_EQ(find(s, "LIFTPLAN")->lines, (std::vector<std::string>{"1=1,2", "3=1,4"}));
  EXPECT_FALSE(find(s, "TIEUP"));
  EXPECT_FALSE(find(s, "TREADLING"));
  EXPECT_EQ(find(s, "WEAVING")->lines[1], "Treadles=0");
  std::vector<std::string> contents = find(s, "CONTENTS")->lines;
  EXPECT_EQ(contents.back(), "LIFTPLAN=true");
  EXPECT_EQ(std::count(contents.begin(), contents.end(), "TIEUP=true"), 0);
}

TEST(FormatWif, ContentsListsExactlyTheSectionsWritten) {
  Draft plain = small();
  plain.title.clear();
  plain.warp_colours.clear();
  plain.weft_colours.clear();
  Draft lift = small();
  lift.treadles = 0;
  lift.weft_colours[1] = red;
  for (const Draft& d : {small(), plain, lift}) {
    std::vector<Section> s = sections_of(format_wif(d));
    std::vector<std::string> listed, written;
    for (const std::string& l : find(s, "CONTENTS")->lines) listed.push_back(l);
    // [WIF] and [CONTENTS] are left out because the contents do not name them. Comparing whole
    // vectors checks the order and any repeats too.
    for (const Section& sec : s)
      if (sec.name != "WIF" && sec.name != "CONTENTS") written.push_back(sec.name + "=true");
    EXPECT_EQ(listed, written);
  }
}

TEST(FormatWif, EveryEntryIsKeyEqualsValueWithNoBlanksOrEmptyValues) {
  Draft d = small();
  // Copied as it stands, this title would open a [THREADING] section of its own. Each of its
  // line-end characters must become a blank, and the blanks at both ends must go.
  d.title = "  A\r\n[THREADING]\r\n1=64  ";
  for (const Section& s : sections_of(format_wif(d)))
    for (const std::string& l : s.lines) {
      std::size_t eq = l.find('=');
      ASSERT_NE(eq, std::string::npos) << l;
      EXPECT_GT(eq, 0u) << l;
      EXPECT_LT(eq + 1, l.size()) << l;
      EXPECT_NE(l[eq - 1], ' ') << l;
      EXPECT_NE(l[eq + 1], ' ') << l;
      EXPECT_NE(l.back(), ' ') << l;
    }
  EXPECT_EQ(find(sections_of(format_wif(d)), "TEXT")->lines,
            (std::vector<std::string>{"Title=A  [THREADING]  1=64"}));
}

// Many readers in use take only a list of every thread.
TEST(FormatWif, ColoursTheMostCommonAsDefaultAndListsEveryThreadOnceOneDiffers) {
  Draft d = small();
  // Red has four of the six threads, so it is the warp's default, and as the first colour met it
  // is also number 1 in the table.
  d.warp_colours = {red, white, red, red, white, red};
  d.weft_colours = {black, white, white, black};  // a tie: white is the first to have two
  std::vector<Section> s = sections_of(format_wif(d));
  EXPECT_EQ(find(s, "COLOR TABLE")->lines,
            (std::vector<std::string>{"1=200,0,0", "2=255,255,255", "3=0,0,0"}));
  EXPECT_EQ(find(s, "WARP")->lines.back(), "Color=1");
  EXPECT_EQ(find(s, "WARP COLORS")->lines,
            (std::vector<std::string>{"1=1", "2=2", "3=1", "4=1", "5=2", "6=1"}));
  EXPECT_EQ(find(s, "WEFT")->lines.back(), "Color=2");
  EXPECT_EQ(find(s, "WEFT COLORS")->lines, (std::vector<std::string>{"1=3", "2=2", "3=2", "4=3"}));
  // One colour for all: no list.
  d.weft_colours.assign(4, black);
  EXPECT_FALSE(find(sections_of(format_wif(d)), "WEFT COLORS"));
}

TEST(FormatWif, ADraftWithoutColoursHasAWhiteWarpAndABlueWeft) {
  Draft d = small();
  d.warp_colours.clear();
  d.weft_colours.clear();
  std::vector<Section> s = sections_of(format_wif(d));
  EXPECT_EQ(find(s, "COLOR TABLE")->lines,
            (std::vector<std::string>{"1=255,255,255", "2=0,0,170"}));
  EXPECT_EQ(find(s, "WARP")->lines.back(), "Color=1");
  EXPECT_EQ(find(s, "WEFT")->lines.back(), "Color=2");
  EXPECT_FALSE(find(s, "WARP COLORS"));
  EXPECT_FALSE(find(s, "WEFT COLORS"));
}

TEST(FormatWif, CountsCoverEveryHarnessAndTreadleUsed) {
  Draft d = small();
  // Both counts are set too low. Bit 63 is harness 64, so 64 shafts must be written. The highest
  // treadle pressed is 3, so the 4 comes from the tie-up, whose fourth entry counts though it ties
  // nothing.
  d.harnesses = 2;
  d.treadles = 1;
  d.threading[0] = Mask{1} << 63;
  std::vector<Section> s = sections_of(format_wif(d));
  EXPECT_EQ(find(s, "WEAVING")->lines[0], "Shafts=64");
  EXPECT_EQ(find(s, "WEAVING")->lines[1], "Treadles=4");
  EXPECT_EQ(find(s, "THREADING")->lines[0], "1=64");
}

TEST(FormatWif, NoProgramNamedIsTheSuite) {
  Draft d = small();
  d.program.clear();
  d.rising_shed = false;
  std::vector<Section> s = sections_of(format_wif(d));
  EXPECT_EQ(find(s, "WIF")->lines[3], "Source Program=VOLAN");
  EXPECT_EQ(find(s, "WEAVING")->lines[2], "Rising Shed=false");
}

// What is written reads back as the same draft.
TEST(FormatWif, ReadsBackAsTheSameDraft) {
  std::vector<Draft> drafts;
  drafts.push_back(small());
  Draft lift = small();
  lift.treadles = 0;
  lift.tieup.clear();
  lift.rising_shed = false;
  // The shift binds before the or, so this lifts harnesses 64 and 1. The two empty picks have no
  // liftplan lines and must still be counted when read.
  lift.picks = {0, 0, Mask{1} << 63 | 1};
  lift.harnesses = 64;
  lift.weft_colours = {red, white, Rgb{1, 2, 3}};
  drafts.push_back(lift);
  Draft wide;
  wide.title = "Wide";
  wide.program = "DALWICK";
  wide.harnesses = 32;
  wide.treadles = 64;
  // 7 and 32 share no factor, so the threading visits all 32 harnesses before it repeats; 5 and 64
  // do the same for the treadles below.
  for (int t = 0; t < max_threads; ++t) wide.threading.push_back(Mask{1} << (t * 7 % 32));
  // Treadle 1 ties all 32 harnesses and treadle 32 only the first; then the pattern starts again.
  // No entry is empty.
  for (int t = 0; t < 64; ++t) wide.tieup.push_back(~Mask{0} >> 32 >> (t % 32));
  for (int p = 0; p < max_picks; ++p) wide.picks.push_back(Mask{1} << (p * 5 % 64));
  for (int t = 0; t < max_threads; ++t)
    wide.warp_colours.push_back(Rgb{std::uint8_t(t), std::uint8_t(t / 7), 9});
  wide.weft_colours.assign(max_picks, red);
  drafts.push_back(wide);
  // The program must be named: an empty one is written as VOLAN and would not read back equal.
  Draft empty;
  empty.program = "X";
  drafts.push_back(empty);

  for (const Draft& d : drafts) {
    ReadResult r = parse_wif(format_wif(d, "today"));
    ASSERT_TRUE(r.draft) << describe(r.refusal, d.title);
    EXPECT_TRUE(*r.draft == d) << d.title;
  }
}

// The largest file a draft within the limits makes: every thread on all 64
// harnesses, every pick lifting all 64, a colour of its own and a long
// spacing and thickness for each, the longest texts.
Draft densest() {
  Draft d;
  d.title = std::string(5000, 't');
  d.program = std::string(5000, 'p');
  d.warp.units = d.weft.units = std::string(5000, 'u');
  d.warp.spacing = d.weft.thickness = 1.7976931348623157e308;
  d.harnesses = 64;
  d.threading.assign(max_threads, ~Mask{0});
  d.picks.assign(max_picks, ~Mask{0});
  // Gives 156 * 156 = 24336 different colours before it repeats, more than the threads and picks
  // need together, and each value has three digits, the longest form. Number 10000 gives
  // 116,164,255.
  auto colour = [](int i) {
    return Rgb{std::uint8_t(100 + i % 156), std::uint8_t(100 + i / 156 % 156), 255};
  };
  auto measure = [](int i) { return 2.2250738585072014e-300 * (1 + i / 1e6); };
  for (int t = 0; t < max_threads; ++t) {
    d.warp_colours.push_back(colour(t));
    d.warp_spacing.push_back(measure(t));
    d.warp_thickness.push_back(measure(t + 1));
  }
  for (int p = 0; p < max_picks; ++p) {
    // Counting on from max_threads keeps the weft's colours apart from the warp's, so no table
    // entry is shared.
    d.weft_colours.push_back(colour(max_threads + p));
    d.weft_spacing.push_back(measure(p + 2));
    d.weft_thickness.push_back(measure(p + 3));
  }
  return d;
}

TEST(FormatWif, TheLargestDraftWithinTheLimitsIsReadBack) {
  Draft d = densest();
  std::string text = format_wif(d, std::string(5000, 'd'));
  // The bound is the file's size, computed: not a guess far above it.
  EXPECT_LE(text.size(), detail::max_woven_bytes);
  EXPECT_GT(text.size(), detail::max_woven_bytes - (64 << 10));
  EXPECT_TRUE(check_wif(text).ok);
  ReadResult r = parse_wif(text);
  ASSERT_TRUE(r.draft) << describe(r.refusal, "densest.wif");
  Draft want = d;
  // A line is cut to 4096 characters, key included: Title= and Units= take 6 and leave 4090,
  // Source Program= takes 15 and leaves 4081.
  want.title.resize(4090);
  want.program.resize(4081);
  want.warp.units.resize(4090);
  want.weft.units.resize(4090);
  EXPECT_TRUE(*r.draft == want);

  // And beside it 4 MB of notes and other programs' sections.
  std::string note(1000, 'n');
  std::size_t kept = 0;
  while (kept + 2 * note.size() < max_kept_bytes) {
    d.notes.push_back(note);
    d.other_sections.push_back({"S", {note}});
    kept += 2 * note.size() + 22;  // "99999=", "[S]", "S=true", blank line and line ends
  }
  text = format_wif(d);
  EXPECT_TRUE(check_wif(text).ok) << text.size();
  EXPECT_TRUE(parse_wif(text).draft);
}

TEST(FormatWif, AFileTooLargeToReadIsRefusedBeforeItIsWritten) {
  Draft d = small();
  // The division rounds down, so the notes' own text can fall up to 999 bytes short of the limit;
  // their keys and line ends take the file over it.
  d.notes.assign(max_wif_bytes / 1000, std::string(1000, 'n'));
  std::string text = format_wif(d);
  ASSERT_GT(text.size(), max_wif_bytes);
  WriteResult w = check_wif(text);
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.reason, "THE FILE WOULD BE LARGER THAN 10 MB, THE MOST THAT IS READ");
  // The limit is inclusive: exactly max_wif_bytes is accepted.
  EXPECT_TRUE(check_wif(text.substr(0, max_wif_bytes)).ok);
}

}  // namespace
}  // namespace volan::draft
