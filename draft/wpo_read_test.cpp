/*
 * Checks parse_wpo on files whose bytes are known. Files that can be read are compared through
 * expect_same_cloth with a twin, the same draft spelled out as WIF text. The twill is a fixed
 * array that tests change byte by byte, so its offsets turn up again in the expected refusals;
 * other files are laid out by Wpo::bytes. That layout must keep step with WpoReader, since one
 * byte too many moves everything after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draft/formats.h"
#include "draft/twins_test.h"

namespace volan::draft {
namespace {

using test_support::expect_same_cloth;
using test_support::read_wif_twin;

// A four-harness twill, one treadle a pick, byte by byte.
const unsigned char twill_bytes[] = {
    123, 7, 101, 10,         // the mark, version 7, one treadle a pick, zoom
    4, 4, 0, 0,              // 4 harnesses, 4 treadles, -, a rising shed
    0, 20, 24, 0,            // -, 20 ends and 24 picks an inch, -
    0, 0, 4, 0,              // -, 4 ends (high byte first), and
    4, 0, 0, 0,              // 4 picks, -
    0, 0, 0, 0,              // -
    0, 4, 1, 2, 3, 4,        // the threading (offset 24)
    0, 4, 0, 0, 1, 1,        // the warp colours (30)
    0, 4, 2, 2, 2, 2,        // the weft colours (36)
    0x03, 0x06, 0x0C, 0x09,  // the tie-up: treadle 1 lifts harnesses 1 and 2... (42)
    0, 4, 1, 2, 3, 4,        // the treadling (46)
    // 66 bytes not read (52)
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 3, 255, 255, 255, 200, 0, 0, 0, 0, 160,  // the colour table (118)
};
// The size is passed because the bytes hold zeros: read as a C string, the text would end after
// six bytes.
const std::string twill(reinterpret_cast<const char*>(twill_bytes), sizeof twill_bytes);

// The file counts colours from 0 and WIF from 1, so weft byte 2 is Color=3. Warp threads 1 and 2
// have the default and need no line. The last tie-up byte, 0x09, has bits 0 and 3 set: harnesses 1
// and 4.
const char* const twill_twin = R"([WIF]
[WEAVING]
Shafts=4
Treadles=4
[WARP]
Threads=4
Color=1
[WEFT]
Threads=4
Color=3
[COLOR PALETTE]
Range=0,255
[COLOR TABLE]
1=255,255,255
2=200,0,0
3=0,0,160
[WARP COLORS]
3=2
4=2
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
[TREADLING]
1=1
2=2
3=3
4=4
)";

// A .wpo made to order, laid out as the reader reads it.
struct Wpo {
  // ends and picks are the counts stated in the header. They are not taken from the lists, so a
  // test can make the two disagree.
  int version = 7, kind = 101, harnesses = 4, treadles = 4, shed = 0, ends = 0, picks = 0;
  std::vector<int> threading, warp, weft, treadling;  // treadling: kind 101
  std::vector<Mask> tieup, masks;  // masks: the liftplan (100) or the treadling (102)
  std::vector<Rgb> table;
  std::string after;  // what follows the table

  // The tie-up is written without a length, so tieup must hold exactly as many masks as treadles
  // says, or the reader looks for the treadling in the wrong place.
  std::string bytes() const {
    // Counts go high byte first: 300 ends are 1 and 44. The zeros at bytes 9 and 10 leave the ends
    // and picks per inch unstated.
    std::string b = {123,
                     char(version),
                     char(kind),
                     1,
                     char(harnesses),
                     char(treadles),
                     0,
                     char(shed),
                     0,
                     0,
                     0,
                     0,
                     0,
                     char(ends >> 8),
                     char(ends),
                     char(picks >> 8),
                     char(picks)};
    // 17 bytes are set above; zeros fill the header up to byte 24, where the reader expects the
    // threading.
    b.resize(24, 0);
    auto list = [&](const std::vector<int>& l) {
      b += {char(l.size() >> 8), char(l.size())};
      for (int v : l) b += char(v);
    };
    // Low byte first, the other way round from the counts: with 12 harnesses the mask 0x807
    // becomes 07 08.
    auto mask = [&](Mask m, int bits) {
      for (int i = 0; i < (bits + 7) / 8; ++i) b += char(m >> (8 * i));
    };
    list(threading);
    list(warp);
    list(weft);
    if (kind != 100)
      for (Mask m : tieup) mask(m, harnesses);
    if (kind == 101) {
      list(treadling);
    } else {
      b += {char(masks.size() >> 8), char(masks.size())};
      // A liftplan mask has a bit per harness, a treadling mask one per treadle, and the width in
      // bytes follows from that.
      for (Mask m : masks) mask(m, kind == 100 ? harnesses : treadles);
    }
    b += std::string(66, '\0');
    b += char(table.size());
    for (Rgb c : table) b += {char(c.r), char(c.g), char(c.b)};
    return b + after;
  }
};

TEST(ParseWpo, ATreadledDraftWeavesAsItsWifTwin) {
  ReadResult r = parse_wpo(twill);
  ASSERT_TRUE(r.draft) << describe(r.refusal, "twill.wpo");
  EXPECT_TRUE(r.warnings.empty());
  expect_same_cloth(*r.draft, read_wif_twin(twill_twin));
  EXPECT_EQ(r.draft->program, "WeavePoint");
  EXPECT_EQ(r.draft->program_version, "7");
  EXPECT_EQ(r.draft->warp.units, "Inches");
  EXPECT_DOUBLE_EQ(r.draft->warp.spacing, 1.0 / 20);
  EXPECT_DOUBLE_EQ(r.draft->weft.spacing, 1.0 / 24);
}

// 300 ends (a count of two bytes), 12 harnesses and 10 treadles (masks of
// two bytes), treadles pressed together, colour lists padded past the last
// end as WeavePoint pads them, and one shorter than the picks.
TEST(ParseWpo, MultiByteCountsAndMasksWeaveAsTheWifTwin) {
  Wpo f;
  f.kind = 102;
  f.harnesses = 12;
  f.treadles = 10;
  f.ends = 300;
  f.picks = 20;
  f.table = {{10, 20, 30}, {40, 50, 60}};
  std::string twin =
      "[WEAVING]\nShafts=12\nTreadles=10\n[WARP]\nThreads=300\n[WEFT]\nThreads=20\n"
      "[COLOR TABLE]\n1=10,20,30\n2=40,50,60\n[WEFT COLORS]\n1=1\n";
  // The file's weft list has two entries; picks 3 to 20 repeat the last.
  for (int p = 2; p <= 20; ++p) twin += std::to_string(p) + "=2\n";
  twin += "[WARP COLORS]\n";
  // Entries 301 to 400 are padding. Harness 0 adds no thread there, and colour 9, which the table
  // of two lacks, must not cause a refusal because no thread uses it.
  for (int t = 0; t < 400; ++t) {
    f.threading.push_back(t < 300 ? t % 12 + 1 : 0);
    f.warp.push_back(t < 300 ? t % 2 : 9);
    if (t < 300) twin += std::to_string(t + 1) + "=" + std::to_string(t % 2 + 1) + "\n";
  }
  f.weft = {0, 1};
  twin += "[THREADING]\n";
  for (int t = 0; t < 300; ++t)
    twin += std::to_string(t + 1) + "=" + std::to_string(t % 12 + 1) + "\n";
  twin += "[TIEUP]\n";
  for (int t = 0; t < 10; ++t) {
    // Three neighbouring harnesses and harness 12: treadle 1 ties 1, 2, 3 and 12. Treadle 10 ties
    // 10, 11 and 12, so the twin must not name 12 again.
    f.tieup.push_back(Mask{0x7} << t | Mask{1} << 11);
    twin += std::to_string(t + 1) + "=" + std::to_string(t + 1) + "," + std::to_string(t + 2) +
            "," + std::to_string(t + 3) + (t + 3 < 12 ? ",12" : "") + "\n";
  }
  twin += "[TREADLING]\n";
  for (int p = 0; p < 20; ++p) {
    // Three apart modulo 10, so the two treadles are never the same. Pick 9 presses 9 and 2; the
    // order in the twin does not change the mask.
    int a = p % 10, b = (p + 3) % 10;
    f.masks.push_back(Mask{1} << a | Mask{1} << b);
    twin +=
        std::to_string(p + 1) + "=" + std::to_string(a + 1) + "," + std::to_string(b + 1) + "\n";
  }
  ReadResult r = parse_wpo(f.bytes());
  ASSERT_TRUE(r.draft) << describe(r.refusal, "wide.wpo");
  EXPECT_EQ(r.draft->threads(), 300);
  expect_same_cloth(*r.draft, read_wif_twin(twin));
}

// A liftplan of 260 picks on 16 harnesses, sinking, from a version before 4,
// whose colours run from 0 to 63.
TEST(ParseWpo, ALiftplanWithOldColoursWeavesAsTheWifTwin) {
  Wpo f;
  f.version = 3;
  f.kind = 100;
  f.harnesses = 16;
  f.treadles = 0;
  f.shed = 1;
  f.ends = 16;
  f.picks = 260;
  f.table = {{63, 63, 63}, {0, 32, 63}};
  // One entry is enough: the other threads repeat the last in the list.
  f.warp = {0};
  f.weft = {1};
  std::string twin =
      "[WEAVING]\nShafts=16\nTreadles=0\nRising Shed=false\n[WARP]\nThreads=16\n"
      "Color=1\n[WEFT]\nThreads=260\nColor=2\n[COLOR PALETTE]\nRange=0,63\n"
      "[COLOR TABLE]\n1=63,63,63\n2=0,32,63\n[THREADING]\n";
  for (int t = 1; t <= 16; ++t) {
    f.threading.push_back(t);
    twin += std::to_string(t) + "=" + std::to_string(t) + "\n";
  }
  twin += "[LIFTPLAN]\n";
  for (int p = 0; p < 260; ++p) {
    // Turns 0x0F0F round within 16 bits: the second shift brings back at the bottom what the first
    // pushes out at the top, and 0xFFFF drops the overflow. p = 6 gives 0xC3C3.
    Mask m = (Mask{0x0F0F} << p % 16 | Mask{0x0F0F} >> (16 - p % 16)) & 0xFFFF;
    f.masks.push_back(m);
    std::string lifted;
    for (int h = 0; h < 16; ++h)
      if (m >> h & 1) lifted += (lifted.empty() ? "" : ",") + std::to_string(h + 1);
    twin += std::to_string(p + 1) + "=" + lifted + "\n";
  }
  ReadResult r = parse_wpo(f.bytes());
  ASSERT_TRUE(r.draft) << describe(r.refusal, "lifted.wpo");
  EXPECT_TRUE(r.draft->liftplan());
  expect_same_cloth(*r.draft, read_wif_twin(twin));
  // 32 of 63 becomes (2 * 32 * 255 + 63) / 126, which is 130 in whole numbers.
  EXPECT_EQ(r.draft->weft_colours[0], (Rgb{0, 130, 255}));
}

// Changes a copy and keeps its length, so the other offsets still hold.
std::string with_byte(std::string b, std::size_t at, int value) {
  b.replace(at, 1, 1, static_cast<char>(value));
  return b;
}

TEST(ParseWpo, RefusesWhatCannotBeReadAndNamesTheByte) {
  Wpo lifted;
  lifted.kind = 100;
  lifted.threading = {1};
  // With four harnesses a pick is one byte. Ahead of the picks stand 24 header bytes, 3 of
  // threading, 2 for each empty colour list and 2 of length, so they start at 33 and pick 10001 is
  // byte 10033.
  lifted.masks.assign(10001, 0);
  Wpo lifted_beyond = lifted;
  lifted_beyond.masks.back() = 1;
  Wpo wide = lifted;
  wide.harnesses = 64;
  wide.masks = {Mask{1} << 63};
  // Limits are tried on both sides: 0x2710 is 10000 ends and taken, 0x2711 is one more and
  // refused. A list that claims 65535 entries is refused at byte 128, the file's length, not where
  // the list begins. The oversized file starts with the right mark, '{' being 123, and is still
  // refused for its size first.
  struct Case {
    std::string bytes;
    const char* refusal;  // empty: taken
  } cases[] = {
      {twill, ""},
      {twill + "the thickness and spacing, not read", ""},
      {twill.substr(0, 10), "w.wpo: [HEADER]: BYTE 10: THE FILE ENDS TOO SOON"},
      {with_byte(twill, 0, 124), "w.wpo: [HEADER]: BYTE 0: IT IS NOT A WEAVEPOINT FILE"},
      {with_byte(twill, 2, 99),
       "w.wpo: [HEADER]: BYTE 2: DRAFT KIND 99 IS NEITHER A LIFTPLAN (100) NOR A TIE-UP (101, "
       "102)"},
      {with_byte(twill, 4, 65), "w.wpo: [HEADER]: BYTE 4: 65 HARNESSES ARE BEYOND THE LIMIT OF 64"},
      {with_byte(twill, 5, 65), "w.wpo: [HEADER]: BYTE 5: 65 TREADLES ARE BEYOND THE LIMIT OF 64"},
      {wide.bytes(), ""},
      {with_byte(with_byte(twill, 13, 0x27), 14, 0x10), ""},
      {with_byte(with_byte(twill, 13, 0x27), 14, 0x11),
       "w.wpo: [HEADER]: BYTE 13: 10001 THREADS ARE BEYOND THE LIMIT OF 10000"},
      {with_byte(twill, 27, 64), ""},
      {with_byte(twill, 27, 65),
       "w.wpo: [THREADING]: BYTE 27: HARNESS 65 IS BEYOND THE LIMIT OF 64 HARNESSES"},
      {with_byte(with_byte(twill, 24, 0xFF), 25, 0xFF),
       "w.wpo: [THREADING]: BYTE 128: THE FILE ENDS TOO SOON"},
      {with_byte(twill, 49, 65),
       "w.wpo: [TREADLING]: BYTE 49: TREADLE 65 IS BEYOND THE LIMIT OF 64 TREADLES"},
      {with_byte(twill, 33, 2), ""},
      {with_byte(twill, 33, 3),
       "w.wpo: [WARP COLORS]: BYTE 33: COLOUR 3 IS NOT IN THE COLOUR TABLE"},
      {with_byte(twill, 1, 3),
       "w.wpo: [COLOR TABLE]: BYTE 119: COLOUR VALUE 255 IS OUTSIDE THE RANGE 0,63"},
      {twill.substr(0, 118), "w.wpo: [COLOR TABLE]: BYTE 118: THE FILE ENDS TOO SOON"},
      {twill.substr(0, 127), "w.wpo: [COLOR TABLE]: BYTE 127: THE FILE ENDS TOO SOON"},
      // Empty picks past the limit are WeavePoint's padding; a lifted one is a pick.
      {lifted.bytes(), ""},
      {lifted_beyond.bytes(),
       "w.wpo: [LIFTPLAN]: BYTE 10033: PICK 10001 IS BEYOND THE LIMIT OF 10000 PICKS"},
      {std::string(max_wpo_bytes + 1, '{'), "w.wpo: THE FILE IS LARGER THAN 4 MB"},
  };
  for (const Case& c : cases) {
    ReadResult r = parse_wpo(c.bytes);
    std::string got = r.draft ? "" : describe(r.refusal, "w.wpo");
    EXPECT_EQ(got, c.refusal) << c.bytes.size() << " bytes";
  }
}

TEST(ParseWpo, WarnsOfANewerVersionAndOfWhatTheFileLacks) {
  ReadResult newer = parse_wpo(with_byte(twill, 1, 8));
  ASSERT_TRUE(newer.draft);
  EXPECT_EQ(newer.warnings,
            (std::vector<std::string>{"A WEAVEPOINT FILE OF VERSION 8, NEWER THAN THOSE KNOWN"}));
  // A tie-up that ties nothing under a treadling that presses.
  std::string untied = twill;
  // Bytes 42 to 45 are the four tie-up masks; the treadling after them still presses treadles 1 to
  // 4.
  for (int at = 42; at < 46; ++at) untied[at] = 0;
  ReadResult r = parse_wpo(untied);
  ASSERT_TRUE(r.draft);
  EXPECT_EQ(r.warnings, (std::vector<std::string>{"THE FILE HAS NO TIE-UP"}));
}

TEST(ParseWpo, ConvertedToWifReadsBackWhole) {
  ReadResult r = parse_wpo(twill);
  ASSERT_TRUE(r.draft);
  Draft back = read_wif_twin(format_wif(*r.draft));
  expect_same_cloth(back, *r.draft);
  // 1/24 has no finite decimal form, so the writer must give enough digits for the same double to
  // come back.
  EXPECT_EQ(back, *r.draft);  // the spacing in inches too
}

}  // namespace
}  // namespace volan::draft
