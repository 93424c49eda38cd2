#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draft/formats.h"
#include "draft/twins_test.h"

namespace volan::draft {
namespace {

using test_support::expect_same_cloth;
using test_support::read_wif_twin;

// A treadled draft as Fiberworks saves it: treadles pressed together, an
// empty pick, an unthreaded end, colours for only some ends, spacing.
const char* const treadled_dtx = R"(@@StartDTX
%%version 1

@@Description
Rosepath sampler

@@Contents
Imprint
Private
Info
Threading
Tieup
Treadling
Color Palette
Warp Colors
Weft Colors
Warp Spacing
Notes
EndDTX

@@Imprint
PCW 4.2.0 Silver
Tuesday, June 11, 2024, 19:10

@@Private

@@Info
%%shafts 4 
%%treadles 6 
%%ends 5   
%%picks 6

@@Threading
1  2  3  4  0  

@@Tieup
001101
011010
110001
100110

@@Treadling
 1  2,
 3  0  4  5, 6  3

@@Color Palet
255,255,255
200,0,0
0,0,160

@@Warp Colors
1 1 0 2

@@Weft Colors
2 2 2 0 0 2

@@Warp Spacing
4  4  2  2

@@Notes
Woven in 2024
  for the guild

@@EndDTX
)";

const char* const treadled_twin = R"([WIF]
Version=1.1
[WEAVING]
Shafts=4
Treadles=6
Rising Shed=true
[WARP]
Threads=5
Color=1
[WEFT]
Threads=6
Color=3
[COLOR PALETTE]
Entries=3
Range=0,255
[COLOR TABLE]
1=255,255,255
2=200,0,0
3=0,0,160
[WARP COLORS]
1=2
2=2
3=1
4=3
[WEFT COLORS]
4=1
5=1
[THREADING]
1=1
2=2
3=3
4=4
[TIEUP]
1=1,2
2=2,3
3=3,4
4=1,4
5=1,3
6=2,4
[TREADLING]
1=1
2=2,3
4=4
5=5,6
6=3
)";

// A liftplan on a sinking shed, with CR LF line ends and no colours.
const char* const liftplan_dtx =
    "@@StartDTX\r\n%%version 1\r\n\r\n@@Description\r\nLifted\r\n\r\n"
    "@@Info\r\n%%shafts 8\r\n%%ends 8\r\n%%picks 5\r\n\r\n"
    "@@Threading\r\n1 2 3 4 5 6 7 8\r\n\r\n"
    "@@Liftplan\r\n%%%%sinking\r\n11000011\r\n0110 0110\r\n00111100\r\n10011001\r\n\r\n"
    "@@EndDTX\r\n";

const char* const liftplan_twin = R"([WIF]
[WEAVING]
Shafts=8
Treadles=0
Rising Shed=false
[WEFT]
Threads=5
[THREADING]
1=1
2=2
3=3
4=4
5=5
6=6
7=7
8=8
[LIFTPLAN]
1=1,2,7,8
2=2,3,6,7
3=3,4,5,6
4=1,4,5,8
)";

TEST(ParseDtx, ATreadledDraftWeavesAsItsWifTwin) {
  ReadResult r = parse_dtx(treadled_dtx);
  ASSERT_TRUE(r.draft) << describe(r.refusal, "rosepath.dtx");
  EXPECT_TRUE(r.warnings.empty());
  expect_same_cloth(*r.draft, read_wif_twin(treadled_twin));
  EXPECT_EQ(r.draft->title, "Rosepath sampler");
  EXPECT_EQ(r.draft->program, "Fiberworks PCW");
  EXPECT_EQ(r.draft->program_version, "4.2.0 Silver");
  EXPECT_EQ(r.draft->notes, (std::vector<std::string>{"Woven in 2024", "for the guild"}));
}

// A file made by a version numbered as the suite is converts to WIF and
// reads back as the same draft: the version is read as the suite's own.
TEST(ParseDtx, AVersionLikeTheSuitesReadsBackTheSame) {
  std::string text = treadled_dtx;
  std::size_t at = text.find("PCW 4.2.0 Silver");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 16, "PCW 1.0.0");
  ReadResult r = parse_dtx(text);
  ASSERT_TRUE(r.draft) << describe(r.refusal, "rosepath.dtx");
  ReadResult again = parse_draft(format_wif(*r.draft));
  ASSERT_TRUE(again.draft);
  EXPECT_EQ(*again.draft, *r.draft);
}

TEST(ParseDtx, ALiftplanOnASinkingShedWeavesAsItsWifTwin) {
  ReadResult r = parse_dtx(liftplan_dtx);
  ASSERT_TRUE(r.draft) << describe(r.refusal, "lifted.dtx");
  EXPECT_TRUE(r.warnings.empty());
  EXPECT_TRUE(r.draft->liftplan());
  expect_same_cloth(*r.draft, read_wif_twin(liftplan_twin));
}

TEST(ParseDtx, SpacingAndThicknessAreKeptInCentimetres) {
  std::string text = std::string(treadled_dtx);
  text.insert(text.find("@@Notes"), "@@Weft Thickness\n1 2 3 4 5 6\n\n");
  ReadResult r = parse_dtx(text);
  ASSERT_TRUE(r.draft) << describe(r.refusal, "rosepath.dtx");
  const Draft& d = *r.draft;
  EXPECT_EQ(d.warp.units, "Centimeters");
  EXPECT_DOUBLE_EQ(d.warp.spacing, 0.212);
  // Listed for four of the five ends; the fifth has the yarn's spacing.
  EXPECT_EQ(d.warp_spacing, (std::vector<double>{0.212, 0.212, 0.106, 0.106, 0.212}));
  EXPECT_TRUE(d.weft_spacing.empty());
  EXPECT_EQ(d.weft_thickness, (std::vector<double>{0.053, 0.106, 0.159, 0.212, 0.265, 0.318}));
  EXPECT_TRUE(d.warp_thickness.empty());

  // 0 is none given, as in WIF: the yarn's spacing, and no thickness at all.
  text.insert(text.find("@@Notes"), "@@Warp Thickness\n0 0\n\n");
  text.replace(text.find("@@Weft Thickness\n1"), 18, "@@Weft Thickness\n0");
  r = parse_dtx(text);
  ASSERT_TRUE(r.draft) << describe(r.refusal, "rosepath.dtx");
  EXPECT_TRUE(r.draft->warp_thickness.empty());
  EXPECT_EQ(r.draft->weft_thickness, (std::vector<double>{0, 0.106, 0.159, 0.212, 0.265, 0.318}));
  std::string spaced = text;
  spaced.replace(spaced.find("@@Warp Spacing\n") + 15, 1, "0");
  r = parse_dtx(spaced);
  ASSERT_TRUE(r.draft) << describe(r.refusal, "rosepath.dtx");
  EXPECT_EQ(r.draft->warp_spacing, (std::vector<double>{0.212, 0.212, 0.106, 0.106, 0.212}));
  ReadResult again = parse_wif(format_wif(*r.draft));
  ASSERT_TRUE(again.draft);
  EXPECT_TRUE(*again.draft == *r.draft);
}

// What a .dtx may lack is said, as WIF says it.
TEST(ParseDtx, WarnsOfWhatTheFileLacks) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> warnings;
    bool liftplan;  // no treadles
  } cases[] = {
      {"a threading only",
       "@@Info\n%%shafts 4\n%%picks 3\n@@Threading\n1 2 3 4\n",
       {"THE FILE HAS NO TREADLING"},
       true},
      {"a treadling and no tie-up",
       "@@Threading\n1 2 3 4\n@@Treadling\n1 2\n",
       {"THE FILE HAS NO TIE-UP"},
       false},
      {"a treadling of zeros beside a liftplan: the liftplan weaves",
       "@@Threading\n1 2\n@@Tieup\n01\n10\n@@Treadling\n0 0\n@@Liftplan\n10\n01\n",
       {},
       true},
      {"a treadling of zeros alone",
       "@@Threading\n1 2\n@@Tieup\n01\n10\n@@Treadling\n0 0\n",
       {"THE FILE HAS NO TREADLING"},
       false},
      {"a treadling with no tie-up beside a liftplan: the liftplan weaves",
       "@@Threading\n1 2\n@@Treadling\n1 2\n@@Liftplan\n10\n01\n",
       {},
       true},
      {"a treadling past the header's treadles",
       "@@Info\n%%treadles 2\n@@Threading\n1 2\n@@Tieup\n01\n10\n@@Treadling\n1 2 4\n",
       {"THE TREADLING PRESSES TREADLE 4; THE FILE HAS 2 TREADLES"},
       false},
      {"a treadling within them",
       "@@Info\n%%treadles 4\n@@Threading\n1 2\n@@Tieup\n01\n10\n@@Treadling\n1 2 4\n",
       {},
       false},
      {"an empty liftplan beside no treadling",
       "@@Threading\n1 2\n@@Liftplan\n00\n",
       {"THE FILE HAS NO TREADLING"},
       true},
  };
  for (const Case& c : cases) {
    ReadResult r = parse_dtx(c.text);
    ASSERT_TRUE(r.draft) << c.what << ": " << describe(r.refusal, "d.dtx");
    EXPECT_EQ(r.warnings, c.warnings) << c.what;
    EXPECT_EQ(r.draft->liftplan(), c.liftplan) << c.what;
  }
  // The treadles past the header are the draft's: none is lost.
  ReadResult past = parse_dtx(cases[5].text);
  ASSERT_TRUE(past.draft);
  EXPECT_EQ(past.draft->treadles, 4);
  EXPECT_EQ(past.draft->picks.back(), Mask{8});
}

std::string repeated(const std::string& item, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += item;
  return s;
}

// Neighbours: what is taken beside what is refused, each refusal naming the
// line and the section.
TEST(ParseDtx, RefusesWhatCannotBeReadAndSaysWhere) {
  const std::string head = "@@StartDTX\n@@Info\n%%shafts 4\n%%ends 4\n";  // lines 1-4
  struct Case {
    std::string text;
    const char* refusal;  // empty: taken
  } cases[] = {
      {head + "@@Threading\n1 2 3 64\n", ""},
      {head + "@@Threading\n1 2 3 65\n",
       "d.dtx: LINE 6 [THREADING]: HARNESS 65 IS BEYOND THE LIMIT OF 64 HARNESSES"},
      {head + "@@Threading\n1 0 3 4\n", ""},
      {head + "@@Threading\n1 -1 3 4\n",
       "d.dtx: LINE 6 [THREADING]: HARNESS -1 IS NOT A HARNESS NUMBER"},
      {head + "@@Threading\n1 x 3\n", "d.dtx: LINE 6 [THREADING]: HARNESS X IS NOT A WHOLE NUMBER"},
      {head + "@@Threading\n" + repeated("1 ", 10000) + "\n", ""},
      {head + "@@Threading\n" + repeated("1 ", 10001) + "\n",
       "d.dtx: LINE 6 [THREADING]: THE LIST IS LONGER THAN THE LIMIT OF 10000 THREADS"},
      {"@@Info\n%%shafts 64\n@@Threading\n1\n", ""},
      {"@@Info\n%%shafts 65\n@@Threading\n1\n",
       "d.dtx: LINE 2 [INFO]: 65 HARNESSES ARE BEYOND THE LIMIT OF 64"},
      {"@@Info\n%%ends 10001\n@@Threading\n1\n",
       "d.dtx: LINE 2 [INFO]: 10001 THREADS ARE BEYOND THE LIMIT OF 10000"},
      {"@@Info\n%%picks many\n@@Threading\n1\n",
       "d.dtx: LINE 2 [INFO]: MANY IS NOT A NUMBER OF PICKS"},
      {head + "@@Threading\n1\n@@Tieup\n0120\n",
       "d.dtx: LINE 8 [TIEUP]: A ROW HOLDS 2: ONLY 0 AND 1"},
      {head + "@@Threading\n1\n@@Tieup\n" + repeated("1", 64) + "\n", ""},
      {head + "@@Threading\n1\n@@Tieup\n" + repeated("1", 65) + "\n",
       "d.dtx: LINE 8 [TIEUP]: THE ROW IS LONGER THAN THE LIMIT OF 64 TREADLES"},
      {head + "@@Threading\n1\n@@Tieup\n" + repeated("1\n", 65),
       "d.dtx: LINE 72 [TIEUP]: THE TIE-UP HAS MORE ROWS THAN THE LIMIT OF 64 HARNESSES"},
      {head + "@@Threading\n1\n@@Treadling\n1 65\n",
       "d.dtx: LINE 8 [TREADLING]: TREADLE 65 IS BEYOND THE LIMIT OF 64 TREADLES"},
      {head + "@@Threading\n1\n@@Liftplan\n" + repeated("1", 65) + "\n",
       "d.dtx: LINE 8 [LIFTPLAN]: THE ROW IS LONGER THAN THE LIMIT OF 64 HARNESSES"},
      {head + "@@Threading\n1\n@@Liftplan\n" + repeated("1\n", 10001),
       "d.dtx: LINE 10008 [LIFTPLAN]: THE LIFTPLAN HAS MORE ROWS THAN THE LIMIT OF 10000 PICKS"},
      {head + "@@Threading\n1\n@@Color Palette\n255,0\n",
       "d.dtx: LINE 8 [COLOR PALETTE]: A COLOUR NEEDS THREE VALUES: RED,GREEN,BLUE"},
      {head + "@@Threading\n1\n@@Color Palette\n1,2,3,4\n",
       "d.dtx: LINE 8 [COLOR PALETTE]: A COLOUR NEEDS THREE VALUES: RED,GREEN,BLUE"},
      {head + "@@Threading\n1\n@@Color Palette\n256,0,0\n",
       "d.dtx: LINE 8 [COLOR PALETTE]: COLOUR VALUE 256 IS OUTSIDE THE RANGE 0,255"},
      {head + "@@Threading\n1\n@@Color Palette\n0,0,0\n1,1,1\n@@Warp Colors\n1 0 1 1\n", ""},
      {head + "@@Threading\n1\n@@Color Palette\n0,0,0\n1,1,1\n@@Warp Colors\n1 0\n 2 1\n",
       "d.dtx: LINE 12 [WARP COLORS]: COLOUR 2 IS NOT IN THE COLOUR PALETTE"},
      // Colours listed beyond the last end are passed over.
      {head + "@@Threading\n1\n@@Color Palette\n0,0,0\n@@Warp Colors\n0 0 0 0 7\n", ""},
      {head + "@@Threading\n1\n@@Warp Spacing\n999 0\n", ""},
      {head + "@@Threading\n1\n@@Warp Spacing\n1000\n",
       "d.dtx: LINE 8 [WARP SPACING]: 1000 IS NOT A NUMBER FROM 0 TO 999"},
      {head + "@@Threading\n1\n@@Threading\n2\n",
       "d.dtx: LINE 7 [THREADING]: THE SECTION COMES A SECOND TIME"},
      {head, "d.dtx: THERE IS NO THREADING SECTION"},
      {head + "@@Threading\n1\n@@EndDTX\n@@Threading\nnot read\n", ""},
      {head + "@@Threading\n1\n@@Notes\n" + repeated("x\n", 10000), ""},
      {head + "@@Threading\n1\n@@Notes\n" + repeated("x\n", 10001),
       "d.dtx: LINE 10008 [NOTES]: THE NOTES ARE LONGER THAN 10000 LINES"},
      {head + "@@Threading\n1\n@@Notes\n" + repeated(std::string(4000, 'x') + "\n", 1100),
       "d.dtx: LINE 1054 [NOTES]: THE NOTES ARE LONGER THAN 4 MB"},
      {std::string(max_dtx_bytes + 1, ' '), "d.dtx: THE FILE IS LARGER THAN 10 MB"},
  };
  for (const Case& c : cases) {
    ReadResult r = parse_dtx(c.text);
    std::string got = r.draft ? "" : describe(r.refusal, "d.dtx");
    EXPECT_EQ(got, c.refusal) << c.text.substr(0, 200);
  }
}

TEST(ParseDtx, CountsBeyondTheListsLeaveThreadsEmptyAndListsBeyondCountsAddTheirOwn) {
  ReadResult r = parse_dtx(
      "@@Info\n%%ends 6\n%%picks 1\n@@Threading\n1 2\n@@Tieup\n1\n"
      "@@Treadling\n1 0 1\n");
  ASSERT_TRUE(r.draft) << describe(r.refusal, "d.dtx");
  EXPECT_EQ(r.draft->threading, (std::vector<Mask>{1, 2, 0, 0, 0, 0}));
  EXPECT_EQ(r.draft->picks, (std::vector<Mask>{1, 0, 1}));
  EXPECT_EQ(r.draft->harnesses, 2);
  EXPECT_EQ(r.draft->treadles, 1);
}

// Converted to WIF, a draft keeps all it holds: the cloth, the colours, the
// title, the notes, the spacing and the thickness.
TEST(ParseDtx, ConvertedToWifReadsBackWhole) {
  std::string thick = std::string(treadled_dtx);
  thick.insert(thick.find("@@Notes"), "@@Weft Thickness\n1 2 3 4 5 6\n\n");
  for (const std::string& text : {std::string(treadled_dtx), thick, std::string(liftplan_dtx)}) {
    ReadResult r = parse_dtx(text);
    ASSERT_TRUE(r.draft) << describe(r.refusal, "d.dtx");
    Draft back = read_wif_twin(format_wif(*r.draft));
    expect_same_cloth(back, *r.draft);
    EXPECT_EQ(back, *r.draft);
  }
}

}  // namespace
}  // namespace volan::draft
