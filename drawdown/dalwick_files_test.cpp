// The drawdown program with files: WIF drafts as other weaving programs
// write them, refusals, and saving from the editor.
#include <gtest/gtest.h>

#include "console/testing/temp_folder.h"
#include "draft/wif.h"
#include "drawdown/dalwick.h"
#include "drawdown/dalwick_screen_test.h"
#include "editor/screen_test.h"

namespace volan::drawdown {
namespace {

// A little twill as a weaving program writes it: CR LF line ends, a colour
// range of 0 to 999 with the palette after the table, blanks and capitals
// where the strict form has none, and a sinking shed (each treadle lowers
// the harnesses tied to it; the others rise).
const std::string sinking_twill =
    "; written by another weaving program\r\n"
    "[WIF]\r\nVersion=1.1\r\nDate=April 20, 1997\r\nDevelopers=wif@mhsoft.com\r\n"
    "Source Program=Loomcraft\r\nSource Version=3.2\r\n\r\n"
    "[CONTENTS]\r\nCOLOR PALETTE=true\r\nTEXT=true\r\nWEAVING=true\r\nWARP=true\r\n"
    "WEFT=true\r\nCOLOR TABLE=true\r\nWARP COLORS=true\r\nTHREADING=true\r\nTIEUP=true\r\n"
    "TREADLING=true\r\n\r\n"
    "[TEXT]\r\nTitle=Little twill\r\n\r\n"
    "[WEAVING]\r\nShafts=4\r\nTreadles=4\r\nRising Shed=False\r\n\r\n"
    "[WARP]\r\nThreads=6\r\nColor=1\r\n\r\n"
    "[WEFT]\r\nThreads=3\r\nColor=2\r\n\r\n"
    "[COLOR TABLE]\r\n1=999,0,0\r\n2=0,0,999\r\n3=999,999,999\r\n\r\n"
    "[COLOR PALETTE]\r\nEntries=3\r\nForm=RGB\r\nRange=0,999\r\n\r\n"
    "[WARP COLORS]\r\n4=3\r\n5=3\r\n6=3\r\n\r\n"
    "[THREADING]\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n5=1\r\n6=2\r\n\r\n"
    "[TIEUP]\r\n1=1,2\r\n2=2,3\r\n3=3,4\r\n4=4,1\r\n\r\n"
    "[TREADLING]\r\n1 = 1\r\n2 = 2\r\n3 = 3\r\n";

// A liftplan (each pick names the harnesses lifted) with no colours at all.
const std::string liftplan =
    "[WIF]\nVersion=1.1\nDate=April 20, 1997\nDevelopers=wif@mhsoft.com\n"
    "Source Program=Other\n"
    "[CONTENTS]\nWEAVING=yes\nWARP=yes\nWEFT=yes\nTHREADING=yes\nLIFTPLAN=yes\n"
    "[WEAVING]\nShafts=2\nTreadles=0\nRising Shed=true\n"
    "[WARP]\nThreads=4\n[WEFT]\nThreads=2\n"
    "[THREADING]\n1=1\n2=2\n3=1\n4=2\n"
    "[LIFTPLAN]\n1=1\n2=2\n";

using DalwickFiles = test_support::InTempFolder;
using editor::lowers;

// A screen of sixteen colours, so that cells read as display colours.
ScriptOptions sixteen() {
  ScriptOptions o;
  o.colour_depth = ColourDepth::sixteen;
  return o;
}

using editor::squares;
using editor::uppers;
using test_support::read_file;
using test_support::write_file;

TEST_F(DalwickFiles, AWifFromAnotherProgramInItsColours) {
  write_file("TWILL.WIF", sinking_twill);
  ScriptRun run = run_keys(run_dalwick, {"TWILL.WIF", key('Q'), "0"}, sixteen());
  EXPECT_TRUE(run.switched_to("VOLAN"));
  const CellScreen& s = editing(run, 0);
  // Red and white warp, blue weft; pick 1 on treadle 1 lowers harnesses 1
  // and 2 (a sinking shed), so threads 3 and 4 are on top; beside thread
  // 6 the frame (dark grey on sixteen colours), marking pick 1.
  EXPECT_EQ(uppers(s, 9, 4, 7) + "/" + lowers(s, 9, 4, 7), "114F11F/411FF18");
  EXPECT_EQ(uppers(s, 10, 4, 7), "4411FF-");
  EXPECT_EQ(rows_of(s)[21],
            "THREAD 1 OF 6  PICK 1 OF 3  HARNESS 1 OF 4  TREADLE 1 OF 4  Little twill");
  // The warp colours on row 1: red, then white.
  EXPECT_EQ(editor::digit(s.at(1, 4).bg), '4');
  EXPECT_EQ(editor::digit(s.at(1, 7).bg), 'F');
}

// The same twill as Fiberworks and WeavePoint save it, opened by what the
// file holds: the same cloth in the same colours.
TEST_F(DalwickFiles, FiberworksAndWeavePointDraftsOpenAsTheirWifTwin) {
  write_file("TWILL.DTX",
             "@@StartDTX\r\n@@Info\r\n%%shafts 4\r\n%%treadles 4\r\n%%ends 6\r\n%%picks 3\r\n"
             "@@Threading\r\n1 2 3 4 1 2\r\n@@Tieup\r\n%%%%sinking\r\n0011\r\n0110\r\n1100\r\n"
             "1001\r\n@@Treadling\r\n1 2 3\r\n@@Color Palet\r\n255,0,0\r\n0,0,255\r\n"
             "255,255,255\r\n@@Warp Colors\r\n0 0 0 2 2 2\r\n@@Weft Colors\r\n1 1 1\r\n"
             "@@EndDTX\r\n");
  std::string wpo = {123, 7, 101, 1, 4, 4, 0, 1, 0, 0, 0, 0, 0, 0, 6, 0, 3};
  wpo.resize(24, 0);
  wpo +=
      {0, 6, 1, 2, 3, 4, 1, 2, 0, 6, 0, 0, 0, 2, 2, 2, 0, 3, 1, 1, 1, 3, 6, 12, 9, 0, 3, 1, 2, 3};
  wpo += std::string(66, 0);
  wpo += {3, '\xFF', 0, 0, 0, 0, '\xFF', '\xFF', '\xFF', '\xFF'};
  write_file("TWILL.WPO", wpo);
  for (const char* name : {"TWILL.DTX", "TWILL.WPO"}) {
    std::string original = read_file(name);
    // Return at S does not write WIF over the program's own file; a WIF
    // name saves the twin.
    ScriptRun run =
        run_keys(run_dalwick, {name, key('S'), "", key('S'), "TWIN.WIF", key('Q'), "0"}, sixteen());
    EXPECT_EQ(rows_of(editing(run, 1))[23], "WIF FILE TO SAVE AS (RETURN: NONE)?") << name;
    EXPECT_EQ(rows_of(editing(run, 2))[24], "NOTHING SAVED") << name;
    EXPECT_EQ(rows_of(editing(run, 4))[24], "SAVED AS TWIN.WIF") << name;
    EXPECT_EQ(read_file(name), original) << name;
    draft::ReadResult twin = draft::parse_wif(read_file("TWIN.WIF"));
    ASSERT_TRUE(twin.draft) << name;
    EXPECT_EQ(twin.draft->threads(), 6) << name;
    std::filesystem::remove("TWIN.WIF");
    const CellScreen& s = editing(run, 0);
    EXPECT_EQ(uppers(s, 9, 4, 7) + "/" + lowers(s, 9, 4, 7), "114F11F/411FF18") << name;
    EXPECT_EQ(uppers(s, 10, 4, 7), "4411FF-") << name;
    EXPECT_EQ(rows_of(s)[21], "THREAD 1 OF 6  PICK 1 OF 3  HARNESS 1 OF 4  TREADLE 1 OF 4") << name;
  }
}

// However a Fiberworks file begins (a byte-order mark, a blank line,
// blanks), it is known by the reader that took it: Return at S never
// writes WIF over it.
TEST_F(DalwickFiles, AFiberworksFileHoweverItBeginsIsNeverWrittenOverByReturn) {
  const std::string dtx =
      "@@StartDTX\r\n@@Info\r\n%%shafts 2\r\n%%treadles 2\r\n%%ends 2\r\n%%picks 2\r\n"
      "@@Threading\r\n1 2\r\n@@Tieup\r\n10\r\n01\r\n@@Treadling\r\n1 2\r\n@@EndDTX\r\n";
  for (const std::string& start : {std::string("\xEF\xBB\xBF"), std::string("\r\n"),
                                   std::string("  "), std::string("\xEF\xBB\xBF \r\n\t")}) {
    write_file("N.DTX", start + dtx);
    ScriptRun run = run_keys(run_dalwick, {"N.DTX", key(' '), key('S'), "", key('Q'), "N", "0"});
    EXPECT_EQ(rows_of(editing(run, 2))[23], "WIF FILE TO SAVE AS (RETURN: NONE)?");
    EXPECT_EQ(rows_of(editing(run, 3))[24], "NOTHING SAVED");
    EXPECT_EQ(read_file("N.DTX"), start + dtx);
  }
}

TEST_F(DalwickFiles, ALiftplanWithoutColoursInWhiteAndBlue) {
  write_file("LIFT.WIF", liftplan);
  ScriptRun run = run_keys(run_dalwick, {"LIFT.WIF", key('Q'), "0"});
  const CellScreen& s = editing(run, 0);
  // Two harnesses: the threading on rows 4 and 5, the drawdown from row 7;
  // the liftplan's two columns where the treadling goes, beside the last
  // thread, nothing above them.
  EXPECT_EQ(uppers(s, 7, 4, 5) + "/" + lowers(s, 7, 4, 5), "F1F1F/1F1F?");
  EXPECT_EQ(uppers(s, 7, 9, 2) + lowers(s, 7, 9, 2), "0770");
  EXPECT_EQ(s.at(3, 8).ch, ' ');
  EXPECT_EQ(s.at(2, 8).ch, 31);  // the arrow over harness 1's column, in the frame
  EXPECT_EQ(rows_of(s)[21], "THREAD 1 OF 4  PICK 1 OF 2  HARNESS 1 OF 2  LIFTPLAN");
  EXPECT_EQ(rows_of(s)[23].substr(0, 9), "THREADING");
}

TEST_F(DalwickFiles, RefusedFilesThenAGoodOne) {
  write_file("BAD.WIF", "[WIF]\r\nVersion=1.1\r\n[WEAVING]\r\nShafts=many\r\n");
  write_file("LIFT.WIF", liftplan);
  std::filesystem::create_directory("FOLDER.WIF");
  ScriptRun run =
      run_keys(run_dalwick, {"NONE.WIF", "FOLDER.WIF", "BAD.WIF", "LIFT.WIF", key('Q')});
  std::vector<std::string> rows = rows_of(run.answered[3]);
  EXPECT_EQ(rows[6], "WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT? NONE.WIF");
  EXPECT_EQ(rows[7], "CANNOT OPEN NONE.WIF: NO SUCH FILE OR DIRECTORY");
  EXPECT_EQ(rows[8], "WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT? FOLDER.WIF");
  EXPECT_EQ(rows[9], "CANNOT OPEN FOLDER.WIF: IS A DIRECTORY");
  EXPECT_EQ(rows[10], "WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT? BAD.WIF");
  // The library's own one line.
  EXPECT_EQ(rows[11].rfind("BAD.WIF: ", 0), 0u) << rows[11];
  EXPECT_EQ(rows[12], "WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT? LIFT.WIF");
  // The good file's cloth, nothing of the refused ones.
  EXPECT_EQ(uppers(editing(run, 0), 7, 4, 5), "F1F1F");
  EXPECT_EQ(rows_of(editing(run, 0))[21], "THREAD 1 OF 4  PICK 1 OF 2  HARNESS 1 OF 2  LIFTPLAN");
}

TEST_F(DalwickFiles, ASaveReadsBackAsTheSameDraft) {
  write_file("TWILL.WIF", sinking_twill);
  ScriptRun run =
      run_keys(run_dalwick, {"TWILL.WIF", key('S'), "COPY.WIF", key('Q'), "0"}, sixteen());
  EXPECT_TRUE(run.switched_to("VOLAN"));
  std::vector<std::string> asked = rows_of(run.cells_answered[0]);
  EXPECT_EQ(asked[23], "WIF FILE TO SAVE AS (RETURN: THE SAME)? COPY.WIF");
  std::vector<std::string> rows = rows_of(editing(run, 2));
  EXPECT_EQ(rows[24], "SAVED AS COPY.WIF");
  EXPECT_EQ(uppers(editing(run, 2), 9, 4, 7), "114F11F");
  draft::ReadResult original = draft::parse_wif(sinking_twill);
  draft::ReadResult copy = draft::parse_wif(read_file("COPY.WIF"));
  ASSERT_TRUE(copy.draft) << copy.refusal.reason;
  ASSERT_TRUE(original.draft);
  // Saved by DALWICK: its name and the suite's version, not the other program's.
  EXPECT_EQ(copy.draft->program, "DALWICK");
  EXPECT_EQ(original.draft->program_version, "3.2");
  EXPECT_EQ(copy.draft->program_version, "");
  copy.draft->program = original.draft->program;
  copy.draft->program_version = original.draft->program_version;
  EXPECT_EQ(*copy.draft, *original.draft);
}

// Return keeps the file's own name, and replaces it without asking.
TEST_F(DalwickFiles, ReturnSavesUnderTheFilesOwnName) {
  write_file("TWILL.WIF", sinking_twill);
  ScriptRun run =
      run_keys(run_dalwick, {"TWILL.WIF", key(Key::tab), key(' '), key('S'), "", key('Q'), "0"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  EXPECT_EQ(rows_of(editing(run, 4))[24], "SAVED AS TWILL.WIF");
  draft::ReadResult saved = draft::parse_wif(read_file("TWILL.WIF"));
  ASSERT_TRUE(saved.draft) << saved.refusal.reason;
  EXPECT_EQ(saved.draft->tieup[0], 0b0010u);  // treadle 1 no longer tied to harness 1
  EXPECT_EQ(files_in_dir(), 1u);
}

TEST_F(DalwickFiles, ATypedDraftSavesAsAWif) {
  Script steps(typed_twill.begin(), typed_twill.end());
  steps.insert(steps.end(), {key('s'), "TYPED.WIF", key('Q'), "0"});
  ScriptRun run = run_keys(run_dalwick, steps);
  EXPECT_EQ(rows_of(run.cells_answered[0])[23], "WIF FILE TO SAVE AS (RETURN: NONE)? TYPED.WIF");
  draft::ReadResult saved = draft::parse_wif(read_file("TYPED.WIF"));
  ASSERT_TRUE(saved.draft) << saved.refusal.reason;
  EXPECT_EQ(saved.draft->harnesses, 4);
  EXPECT_EQ(saved.draft->treadles, 4);
  EXPECT_TRUE(saved.draft->rising_shed);
  EXPECT_EQ(saved.draft->threading, (std::vector<draft::Mask>{1, 2, 4, 8}));
  EXPECT_EQ(saved.draft->tieup, (std::vector<draft::Mask>{3, 6, 12, 9}));
  EXPECT_EQ(saved.draft->picks, (std::vector<draft::Mask>{1, 2, 4, 8}));
}

TEST_F(DalwickFiles, AnExistingFileIsReplacedOnlyOnYes) {
  write_file("LIFT.WIF", liftplan);
  write_file("KEEP.WIF", "old");
  ScriptRun run = run_keys(run_dalwick, {"LIFT.WIF", key('S'), "KEEP.WIF", "MAYBE", "n", key('S'),
                                         "KEEP.WIF", "y", key('Q'), "0"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  std::vector<std::string> asked = rows_of(editing(run, 3));
  EXPECT_EQ(asked[23], "THAT FILE EXISTS. REPLACE IT (Y/N)?");  // asked again after MAYBE
  std::vector<std::string> kept = rows_of(editing(run, 4));
  EXPECT_EQ(kept[24], "NOTHING SAVED");
  std::vector<std::string> replaced = rows_of(editing(run, 7));
  EXPECT_EQ(replaced[24], "SAVED AS KEEP.WIF");
  draft::ReadResult saved = draft::parse_wif(read_file("KEEP.WIF"));
  ASSERT_TRUE(saved.draft) << saved.refusal.reason;
  EXPECT_TRUE(saved.draft->liftplan());
  EXPECT_EQ(files_in_dir(), 2u);
}

// The two-shuttle designer leaves Caps Lock on for the programs after it;
// file names are typed as the file system has them all the same, and Caps
// Lock is on again for the programs after this one.
TEST_F(DalwickFiles, FileNamesAreTypedAsTheyAreWithCapsLockOn) {
  write_file("lift.wif", liftplan);
  ScriptOptions options;
  options.keyboard_status = 0x41;
  ScriptRun run = run_keys(
      run_dalwick, {"lift.wif", key('s'), "copy.wif", key('q'), "1", "lift.wif", key('q'), "0"},
      options);
  EXPECT_TRUE(run.switched_to("VOLAN"));
  EXPECT_EQ(rows_of(editing(run, 2))[24], "SAVED AS copy.wif");
  draft::ReadResult saved = draft::parse_wif(read_file("copy.wif"));
  ASSERT_TRUE(saved.draft) << saved.refusal.reason;
  EXPECT_TRUE(saved.draft->liftplan());
  EXPECT_EQ(rows_of(editing(run, 3))[21], "THREAD 1 OF 4  PICK 1 OF 2  HARNESS 1 OF 2  LIFTPLAN");
  EXPECT_EQ(run.keyboard_status, 0x41);
}

TEST_F(DalwickFiles, AFailedSaveSaysWhyAndTheDraftStays) {
  write_file("LIFT.WIF", liftplan);
  ScriptRun run =
      run_keys(run_dalwick, {"LIFT.WIF", key(' '), key('S'), "NO/SUCH.WIF", key('Q'), "N", "0"});
  const CellScreen& s = editing(run, 3);
  EXPECT_EQ(rows_of(s)[24], "CANNOT SAVE NO/SUCH.WIF: NO SUCH FILE OR DIRECTORY");
  EXPECT_EQ(rows_of(s)[23].substr(50, 9), "NOT SAVED");
  EXPECT_EQ(uppers(s, 7, 4, 5), "11F1F");  // thread 1 unthreaded by the Space
  EXPECT_EQ(files_in_dir(), 1u);
  EXPECT_TRUE(run.switched_to("VOLAN"));
}

// A file from another program with more than the weaving: its [TEXT],
// [NOTES], units, spacing and thickness (per thread too), a private section
// and one no program here knows. Opened and saved with no change, it keeps
// every one of them and weaves the same cloth.
const std::string full_file =
    "[WIF]\r\nVersion=1.1\r\nDate=April 20, 1997\r\nDevelopers=wif@mhsoft.com\r\n"
    "Source Program=Loomcraft\r\n\r\n"
    "[CONTENTS]\r\nTEXT=true\r\nNOTES=true\r\nWEAVING=true\r\nWARP=true\r\nWEFT=true\r\n"
    "THREADING=true\r\nTIEUP=true\r\nTREADLING=true\r\nWARP SPACING=true\r\n"
    "WEFT THICKNESS=true\r\nPRIVATE LOOMCRAFT LOOM=true\r\n\r\n"
    "[TEXT]\r\nTitle=Goose eye\r\nAuthor=A. Weaver\r\n\r\n"
    "[NOTES]\r\n1=Sett 24 ends per inch.\r\n2=Wash gently.\r\n\r\n"
    "[WEAVING]\r\nShafts=4\r\nTreadles=4\r\nRising Shed=true\r\n\r\n"
    "[WARP]\r\nThreads=4\r\nUnits=Centimeters\r\nSpacing=0.1\r\nThickness=0.05\r\n\r\n"
    "[WEFT]\r\nThreads=4\r\nUnits=Centimeters\r\nSpacing=0.12\r\nThickness=0.06\r\n\r\n"
    "[WARP SPACING]\r\n2=0.2\r\n\r\n"
    "[WEFT THICKNESS]\r\n3=0.08\r\n\r\n"
    "[PRIVATE LOOMCRAFT LOOM]\r\nBrake=7\r\nSpeed=slow\r\n\r\n"
    "[MYSTERY]\r\nwhatever=1\r\n\r\n"
    "[THREADING]\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n\r\n"
    "[TIEUP]\r\n1=1,2\r\n2=2,3\r\n3=3,4\r\n4=4,1\r\n\r\n"
    "[TREADLING]\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n";

TEST_F(DalwickFiles, SavedUnchangedItKeepsAllTheFileHeld) {
  write_file("GOOSE.WIF", full_file);
  ScriptRun run = run_keys(run_dalwick, {"GOOSE.WIF", key('S'), "", key('Q'), "0"});
  EXPECT_EQ(rows_of(editing(run, 2))[24], "SAVED AS GOOSE.WIF");
  std::string saved = read_file("GOOSE.WIF");
  for (const char* kept :
       {"Title=Goose eye", "Author=A. Weaver", "[NOTES]", "Sett 24 ends per inch.", "Wash gently.",
        "Units=Centimeters", "Spacing=0.12", "Thickness=0.05", "[WARP SPACING]", "2=0.2",
        "[WEFT THICKNESS]", "3=0.08", "[PRIVATE LOOMCRAFT LOOM]\r\nBrake=7\r\nSpeed=slow",
        "[MYSTERY]\r\nwhatever=1", "Source Program=DALWICK"})
    EXPECT_NE(saved.find(kept), std::string::npos) << kept << " in\n" << saved;
  // The private section before the unknown one, as they came.
  EXPECT_LT(saved.find("[PRIVATE LOOMCRAFT LOOM]"), saved.find("[MYSTERY]"));
  draft::ReadResult before = draft::parse_wif(full_file), after = draft::parse_wif(saved);
  ASSERT_TRUE(before.draft && after.draft) << after.refusal.reason;
  after.draft->program = before.draft->program;
  EXPECT_EQ(*after.draft, *before.draft);
  EXPECT_EQ(draft::weave(*after.draft).warp_up, draft::weave(*before.draft).warp_up);
}

// A dense liftplan of 64 harnesses with thousands of colours makes a file
// of more than 4 MB: saved, it opens again.
TEST_F(DalwickFiles, TheLargestDraftSavedOpensAgain) {
  draft::Draft d;
  d.harnesses = 64;
  d.threading.assign(draft::max_threads, ~draft::Mask{0});
  d.picks.assign(draft::max_picks, ~draft::Mask{0});
  for (int i = 0; i < draft::max_threads + draft::max_picks; ++i) {
    draft::Rgb c{std::uint8_t(100 + i % 156), std::uint8_t(100 + i / 156 % 156), 255};
    (i < draft::max_threads ? d.warp_colours : d.weft_colours).push_back(c);
  }
  write_file("DENSE.WIF", draft::format_wif(d));
  ScriptRun run = run_keys(
      run_dalwick, {"DENSE.WIF", key('S'), "COPY.WIF", key('Q'), "1", "COPY.WIF", key('Q'), "0"});
  EXPECT_EQ(rows_of(editing(run, 2))[24], "SAVED AS COPY.WIF");
  EXPECT_GT(read_file("COPY.WIF").size(), std::size_t{4} << 20);
  EXPECT_EQ(rows_of(editing(run, 3))[21],
            "THREAD 1 OF 10000  PICK 1 OF 10000  HARNESS 1 OF 64  LIFTPLAN");
}

// A file that holds thousands of short notes grows as it is written in the
// strict form (each numbered): past the largest file read, it is not saved.
TEST_F(DalwickFiles, AFileTooLargeToOpenAgainIsNotSaved) {
  std::string notes = "[NOTES]\n";
  while (notes.size() < draft::max_wif_bytes - 1000) notes += "x\n";
  write_file("NOTES.WIF", liftplan + notes);
  ScriptRun run = run_keys(run_dalwick, {"NOTES.WIF", key('S'), "COPY.WIF", key('Q'), "0"});
  EXPECT_EQ(rows_of(editing(run, 2))[24],
            "THE FILE WOULD BE LARGER THAN 10 MB, THE MOST THAT IS READ");
  EXPECT_EQ(files_in_dir(), 1u);
}

}  // namespace
}  // namespace volan::drawdown
