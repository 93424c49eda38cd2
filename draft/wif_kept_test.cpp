// A draft kept whole: what a file holds beyond the weaving is read, written
// back as it came and read again the same.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "draft/wif.h"

namespace volan::draft {
namespace {

// As another program saves a draft: text, notes, units, spacing and
// thickness for the yarn and for some threads, and sections of its own
// before, among and after the ones read.
const char* const fixture =
    "[WIF]\r\n"
    "Version=1.1\r\n"
    "Source Program=Loomwright\r\n"
    "[LOOMWRIGHT SETTINGS]\r\n"
    "Grid=8\r\n"
    "; the view\r\n"
    "  Zoom = 150 \r\n"
    "[TEXT]\r\n"
    "Title=Rosepath\r\n"
    "Author=A. Weaver\r\n"
    "Address=1 Mill Lane\r\n"
    "[NOTES]\r\n"
    "1=Sett 12 ends per inch.\r\n"
    "2=[Tabby between pattern picks\r\n"
    "[WEAVING]\r\n"
    "Shafts=4\r\n"
    "Treadles=2\r\n"
    "[WARP]\r\n"
    "Threads=3\r\n"
    "Units=Centimeters\r\n"
    "Spacing=0.212\r\n"
    "Thickness=0.05\r\n"
    "[WARP SYMBOLS]\r\n"
    "1=X\r\n"
    "[WEFT]\r\n"
    "Threads=2\r\n"
    "Units=Decipoints\r\n"
    "Spacing=12,5\r\n"
    "[WARP SPACING]\r\n"
    "2=0.3\r\n"
    "[WEFT THICKNESS]\r\n"
    "1=7\r\n"
    "2=8.25\r\n"
    "[THREADING]\r\n"
    "1=1\r\n"
    "2=2\r\n"
    "3=3,4\r\n"
    "[TIEUP]\r\n"
    "1=1,3\r\n"
    "2=2,4\r\n"
    "[TREADLING]\r\n"
    "1=1\r\n"
    "2=2\r\n"
    "[PRIVATE]\r\n"
    "blob=00ff00ff\r\n";

TEST(KeptWhole, WhatTheFileHoldsBeyondTheWeavingIsRead) {
  ReadResult r = parse_wif(fixture);
  ASSERT_TRUE(r.draft) << describe(r.refusal, "f.wif");
  const Draft& d = *r.draft;
  EXPECT_EQ(d.title, "Rosepath");
  EXPECT_EQ(d.text, (std::vector<TextEntry>{{"Author", "A. Weaver"}, {"Address", "1 Mill Lane"}}));
  EXPECT_EQ(d.notes,
            (std::vector<std::string>{"Sett 12 ends per inch.", "[Tabby between pattern picks"}));
  EXPECT_EQ(d.warp, (Yarn{"Centimeters", 0.212, 0.05}));
  EXPECT_EQ(d.weft, (Yarn{"Decipoints", 12.5, 0}));
  EXPECT_EQ(d.warp_spacing, (std::vector<double>{0.212, 0.3, 0.212}));
  EXPECT_TRUE(d.warp_thickness.empty());
  EXPECT_TRUE(d.weft_spacing.empty());
  EXPECT_EQ(d.weft_thickness, (std::vector<double>{7, 8.25}));
  ASSERT_EQ(d.other_sections.size(), 3u);
  EXPECT_EQ(d.other_sections[0],
            (OtherSection{"LOOMWRIGHT SETTINGS", {"Grid=8", "; the view", "  Zoom = 150 "}}));
  EXPECT_EQ(d.other_sections[1], (OtherSection{"WARP SYMBOLS", {"1=X"}}));
  EXPECT_EQ(d.other_sections[2], (OtherSection{"PRIVATE", {"blob=00ff00ff"}}));
  EXPECT_TRUE(r.warnings.empty());
}

// The lines of `text` from the line `first` up to the next section header.
std::vector<std::string> section(const std::string& text, const std::string& first) {
  std::vector<std::string> lines;
  std::size_t at = text.find("\r\n" + first + "\r\n");
  if (at == std::string::npos) return lines;
  at += 2;
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::string l = text.substr(at, end - at);
    if (l.empty() || (l[0] == '[' && !lines.empty())) break;
    lines.push_back(l);
  }
  return lines;
}

TEST(KeptWhole, SavedAgainLosesNothingAndWeavesTheSame) {
  Draft read = *parse_wif(fixture).draft;
  std::string saved = format_wif(read);
  EXPECT_EQ(section(saved, "[TEXT]"),
            (std::vector<std::string>{"[TEXT]", "Title=Rosepath", "Author=A. Weaver",
                                      "Address=1 Mill Lane"}));
  EXPECT_EQ(section(saved, "[NOTES]"),
            (std::vector<std::string>{"[NOTES]", "1=Sett 12 ends per inch.",
                                      "2=[Tabby between pattern picks"}));
  EXPECT_EQ(section(saved, "[WARP]"),
            (std::vector<std::string>{"[WARP]", "Threads=3", "Units=Centimeters", "Spacing=0.212",
                                      "Thickness=0.05", "Color=1"}));
  EXPECT_EQ(section(saved, "[WEFT]"),
            (std::vector<std::string>{"[WEFT]", "Threads=2", "Units=Decipoints", "Spacing=12.5",
                                      "Color=2"}));
  EXPECT_EQ(section(saved, "[WARP SPACING]"),
            (std::vector<std::string>{"[WARP SPACING]", "1=0.212", "2=0.3", "3=0.212"}));
  EXPECT_EQ(section(saved, "[WEFT THICKNESS]"),
            (std::vector<std::string>{"[WEFT THICKNESS]", "1=7", "2=8.25"}));
  // Other programs' sections last, in their order, their lines as they came.
  std::size_t settings = saved.find(
      "\r\n[LOOMWRIGHT SETTINGS]\r\nGrid=8\r\n; the view\r\n"
      "  Zoom = 150 \r\n");
  std::size_t symbols = saved.find("\r\n[WARP SYMBOLS]\r\n1=X\r\n");
  std::size_t own = saved.find("\r\n[PRIVATE]\r\nblob=00ff00ff\r\n");
  ASSERT_NE(settings, std::string::npos) << saved;
  EXPECT_GT(settings, saved.find("[TREADLING]"));
  EXPECT_LT(settings, symbols);
  EXPECT_LT(symbols, own);
  EXPECT_NE(section(saved, "[CONTENTS]").size(), 0u);
  EXPECT_EQ(section(saved, "[CONTENTS]").back(), "PRIVATE=true");

  ReadResult again = parse_wif(saved);
  ASSERT_TRUE(again.draft) << describe(again.refusal, "saved.wif");
  EXPECT_TRUE(*again.draft == read);
  Drawdown before = weave(read), after = weave(*again.draft);
  EXPECT_EQ(before.warp_up, after.warp_up);
  EXPECT_EQ(format_wif(*again.draft), saved);
}

// What a draft made here holds but no file could give is written so that
// it reads back: no header among kept lines, no second [THREADING], no
// text entry that would start a section.
TEST(KeptWhole, WhatNoFileCouldHoldIsWrittenSoThatItReadsBack) {
  Draft d;
  d.harnesses = 2;
  d.treadles = 1;
  d.threading = {1, 2};
  d.tieup = {1};
  d.picks = {1};
  d.text = {{"[THREADING]", "x"},      {"Title", "second"},  {"a=b", "c"},
            {"Author", "line\r\nend"}, {"[Kept", "as text"}, {"[Not", "kept]"}};
  d.notes = {"one\ntwo"};
  d.other_sections = {{"THREADING", {"1=2"}}, {"Mine]x", {"[WEAVING]", "", "ok\r\n[TIEUP]", "-"}}};
  d.warp_spacing = {-1, std::numeric_limits<double>::quiet_NaN()};
  d.weft.spacing = std::numeric_limits<double>::infinity();
  std::string text = format_wif(d);
  ReadResult r = parse_wif(text);
  ASSERT_TRUE(r.draft) << describe(r.refusal, "f.wif") << "\n" << text;
  EXPECT_EQ(r.draft->threading, d.threading);
  EXPECT_EQ(r.draft->tieup, d.tieup);
  EXPECT_EQ(r.draft->text, (std::vector<TextEntry>{{"Author", "line  end"}, {"[Kept", "as text"}}));
  EXPECT_EQ(r.draft->notes, (std::vector<std::string>{"one two"}));
  EXPECT_EQ(r.draft->other_sections, (std::vector<OtherSection>{{"Mine", {"ok  [TIEUP]", "-"}}}));
  EXPECT_TRUE(r.draft->warp_spacing.empty());  // none given
  EXPECT_EQ(r.draft->weft.spacing, 0);
}

// As programs write them: the program's version, keys of the sections read
// that are not read (a yarn's symbol, a program's own; the weft's before the
// warp's), a spacing listed for
// some threads only where the yarn has none, and a thickness of 0.
const char* const others =
    "[WIF]\r\n"
    "Version=1.1\r\n"
    "Source Program=Fiberworks PCW\r\n"
    "Source Version=4.2\r\n"
    "[WEAVING]\r\n"
    "Shafts=2\r\n"
    "Loom Type = Countermarch\r\n"
    "Treadles=2\r\n"
    "[WEFT]\r\n"
    "Threads=2\r\n"
    "Thickness=0.5\r\n"
    "Symbol=o\r\n"
    "[WARP]\r\n"
    "Threads=4\r\n"
    "Symbol=#\r\n"
    "Symbol Number=\r\n"
    "[WARP SPACING]\r\n"
    "3=0.25\r\n"
    "[WEFT THICKNESS]\r\n"
    "1=0\r\n"
    "2=0.75\r\n"
    "[THREADING]\r\n"
    "1=1\r\n"
    "2=2\r\n"
    "3=1\r\n"
    "4=2\r\n"
    "[TIEUP]\r\n"
    "1=1\r\n"
    "2=2\r\n"
    "[TREADLING]\r\n"
    "1=1\r\n"
    "2=2\r\n";

TEST(KeptWhole, TheProgramsVersionAndEntriesNotReadAreWrittenBackInTheirSections) {
  ReadResult r = parse_wif(others);
  ASSERT_TRUE(r.draft) << describe(r.refusal, "f.wif");
  const Draft& d = *r.draft;
  EXPECT_EQ(d.program_version, "4.2");
  EXPECT_EQ(d.warp_spacing, (std::vector<double>{0, 0, 0.25, 0}));
  EXPECT_EQ(d.weft_thickness, (std::vector<double>{0.5, 0.75}));  // 0: the yarn's

  std::string saved = format_wif(d);
  EXPECT_NE(saved.find("Source Program=Fiberworks PCW\r\nSource Version=4.2\r\n"),
            std::string::npos)
      << saved;
  EXPECT_EQ(section(saved, "[WEAVING]"),
            (std::vector<std::string>{"[WEAVING]", "Shafts=2", "Treadles=2", "Rising Shed=true",
                                      "Loom Type = Countermarch"}));
  EXPECT_EQ(section(saved, "[WARP]"),
            (std::vector<std::string>{"[WARP]", "Threads=4", "Units=Inches", "Color=1", "Symbol=#",
                                      "Symbol Number="}));
  EXPECT_EQ(section(saved, "[WEFT]"),
            (std::vector<std::string>{"[WEFT]", "Threads=2", "Units=Inches", "Thickness=0.5",
                                      "Color=2", "Symbol=o"}));
  // Only the thread that has a spacing of its own: 0 would be no spacing at all.
  EXPECT_EQ(section(saved, "[WARP SPACING]"),
            (std::vector<std::string>{"[WARP SPACING]", "3=0.25"}));
  EXPECT_EQ(section(saved, "[WEFT THICKNESS]"),
            (std::vector<std::string>{"[WEFT THICKNESS]", "1=0.5", "2=0.75"}));
  ReadResult again = parse_wif(saved);
  ASSERT_TRUE(again.draft) << describe(again.refusal, "saved.wif");
  EXPECT_TRUE(*again.draft == d);

  // A draft of the suite's own names the suite's version.
  Draft own = d;
  own.program = "DALWICK";
  own.program_version.clear();
  EXPECT_NE(format_wif(own).find("Source Program=DALWICK\r\nSource Version=1."), std::string::npos);
}

}  // namespace
}  // namespace volan::draft

namespace volan::draft {
namespace {

// Another program's file with a colour table of 125 entries, two of them
// used, and a private section that names colours by number: saved again,
// every entry keeps its number; a colour it lacks comes after them.
TEST(KeptWhole, TheColourTableKeepsItsEntriesAndNumbers) {
  std::string text =
      "[WIF]\r\nVersion=1.1\r\nSource Program=Other\r\n[CONTENTS]\r\nWEAVING=true\r\n"
      "[WEAVING]\r\nShafts=2\r\nTreadles=2\r\n[WARP]\r\nThreads=2\r\nColor=7\r\n"
      "[WEFT]\r\nThreads=2\r\nColor=120\r\n[COLOR PALETTE]\r\nEntries=125\r\nRange=0,999\r\n"
      "[COLOR TABLE]\r\n";
  for (int n = 1; n <= 125; ++n)
    text +=
        std::to_string(n) + "=" + std::to_string(n * 7) + ",0," + std::to_string(999 - n) + "\r\n";
  text +=
      "[THREADING]\r\n1=1\r\n2=2\r\n[TIEUP]\r\n1=1\r\n2=2\r\n[TREADLING]\r\n1=1\r\n2=2\r\n"
      "[PRIVATE OTHER BORDERS]\r\nBorder Colour=33\r\n";
  ReadResult read = parse_wif(text);
  ASSERT_TRUE(read.draft) << read.refusal.reason;
  Draft d = *read.draft;
  ASSERT_EQ(d.colour_table.size(), 125u);
  EXPECT_EQ(d.colour_table[32], (ColourEntry{33, {59, 0, 247}}));  // 231,0,966 of 999
  std::string saved = format_wif(d);
  EXPECT_NE(saved.find("\r\nEntries=125\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\n33=59,0,247\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\n125=223,0,223\r\n"), std::string::npos);
  EXPECT_NE(saved.find("[WARP]\r\nThreads=2\r\nUnits=Inches\r\nColor=7\r\n"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find("[PRIVATE OTHER BORDERS]\r\nBorder Colour=33\r\n"), std::string::npos);
  ReadResult again = parse_wif(saved);
  ASSERT_TRUE(again.draft);
  EXPECT_EQ(*again.draft, d);
  // A colour of its own for thread 2: entry 126, the others as they were.
  d.warp_colours[1] = {1, 2, 3};
  saved = format_wif(d);
  EXPECT_NE(saved.find("\r\nEntries=126\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\n125=223,0,223\r\n126=1,2,3\r\n\r\n[WARP COLORS]\r\n1=7\r\n2=126\r\n"),
            std::string::npos)
      << saved;
}

// A table that lists only the first of the colours in use, in their order,
// is the one the writer numbers from the colours; saved, the rest follow
// it, and read back the draft is the same.
TEST(KeptWhole, ATableOfTheFirstColoursInUseReadsBackTheSame) {
  std::string text =
      "[WIF]\r\nVersion=1.1\r\nSource Program=Other\r\n[WEAVING]\r\nShafts=2\r\nTreadles=2\r\n"
      "[WARP]\r\nThreads=2\r\nColor=1\r\n[WEFT]\r\nThreads=2\r\n"
      "[COLOR PALETTE]\r\nEntries=1\r\nRange=0,255\r\n[COLOR TABLE]\r\n1=200,10,10\r\n"
      "[THREADING]\r\n1=1\r\n2=2\r\n[TIEUP]\r\n1=1\r\n2=2\r\n[TREADLING]\r\n1=1\r\n2=2\r\n";
  ReadResult read = parse_wif(text);
  ASSERT_TRUE(read.draft) << read.refusal.reason;
  std::string saved = format_wif(*read.draft);
  EXPECT_NE(saved.find("[COLOR TABLE]\r\n1=200,10,10\r\n2=0,0,170\r\n"), std::string::npos)
      << saved;
  ReadResult again = parse_wif(saved);
  ASSERT_TRUE(again.draft);
  EXPECT_EQ(*again.draft, *read.draft);
}

// A colour the table lacks, taken in its place (the weft's default blue
// here), is added after the kept entries when the draft is saved; saved
// again, the file is the same.
TEST(KeptWhole, ADefaultTakenForAColourTheTableLacksIsAddedAfterIt) {
  std::string text =
      "[WIF]\r\nVersion=1.1\r\nSource Program=Other\r\n[WEAVING]\r\nShafts=2\r\n"
      "Treadles=2\r\n[WARP]\r\nThreads=2\r\nColor=2\r\n[WEFT]\r\nThreads=2\r\nColor=9\r\n"
      "[COLOR PALETTE]\r\nEntries=2\r\nRange=0,255\r\n[COLOR TABLE]\r\n1=255,255,255\r\n"
      "2=0,0,175\r\n[THREADING]\r\n1=1\r\n2=2\r\n[TIEUP]\r\n1=1\r\n2=2\r\n"
      "[TREADLING]\r\n1=1\r\n2=2\r\n";
  ReadResult read = parse_wif(text);
  ASSERT_TRUE(read.draft) << read.refusal.reason;
  EXPECT_EQ(
      read.warnings,
      (std::vector<std::string>{"THE WEFT'S COLOUR 9 IS NOT IN THE COLOUR TABLE: BLUE IS TAKEN"}));
  std::string saved = format_wif(*read.draft, "today");
  EXPECT_NE(saved.find("[COLOR TABLE]\r\n1=255,255,255\r\n2=0,0,175\r\n3=0,0,170\r\n"),
            std::string::npos)
      << saved;
  ReadResult again = parse_wif(saved);
  ASSERT_TRUE(again.draft);
  Draft want = *read.draft;
  want.colour_table.push_back({3, {0, 0, 170}});
  EXPECT_EQ(*again.draft, want);
  EXPECT_EQ(format_wif(*again.draft, "today"), saved);
}

}  // namespace
}  // namespace volan::draft
