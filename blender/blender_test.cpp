// The blender's dialogue on the scripted front end: two drafts from files,
// the direction and the steps, every refusal, and the blend kept as a draft.
#include "blender/blender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "blender/ask.h"
#include "console/testing/scripted.h"
#include "console/testing/temp_folder.h"
#include "console/testing/typed_lines.h"
#include "draft/blend.h"
#include "draft/cloth.h"
#include "draft/weaves_test.h"
#include "draft/wif.h"

namespace volan::blender {
namespace {

using test_support::Lines;
using test_support::operator+;
using draft::test_weaves::plain;
using test_support::read_file;
using test_support::write_file;

// The shared test twill with a title set, because the blend's own title is built from the titles
// of its drafts. The plain weave is left as it comes, and the kept blend names it by its file,
// plain.wif.
draft::Draft twill() {
  draft::Draft d = draft::test_weaves::twill();
  d.title = "Twill";
  return d;
}

// 64 threads on 64 harnesses, each lifted alone: 64 different columns.
draft::Draft straight64() {
  draft::Draft d;
  d.harnesses = 64;
  d.treadles = 64;
  for (int i = 0; i < 64; ++i) {
    // Mask{1} makes the shift in the mask's own type: i reaches 63, and a plain int 1 could not be
    // shifted that far.
    d.threading.push_back(draft::Mask{1} << i);
    d.tieup.push_back(draft::Mask{1} << i);
    d.picks.push_back(draft::Mask{1} << i);
  }
  return d;
}

class Blender : public test_support::InTempFolder {
 protected:
  // The base class goes first, so that whatever folder it prepares is in place before the files
  // are written by bare names. The tests type these same names as answers.
  void SetUp() override {
    InTempFolder::SetUp();
    write_file("twill.wif", draft::format_wif(twill()));
    write_file("plain.wif", draft::format_wif(plain()));
    write_file("wide.wif", draft::format_wif(straight64()));
  }
};

// The blender's answers, then the editor's keys.
Script then(const Lines& lines, Script keys) {
  // Each typed line becomes one step of the script, so the keys that follow are reached only when
  // the dialogue has taken exactly these answers. One question more or less would shift every
  // later step.
  Script all(lines.begin(), lines.end());
  all.insert(all.end(), keys.begin(), keys.end());
  return all;
}

// The rows of the screen waiting for typed line `n` (from 0).
std::vector<std::string> rows_waiting_for(const ScriptRun& run, size_t n) {
  // A frame is recorded at each wait, for a key as well as for a line, so `n` counts typed lines
  // only until the editor reads its first key. The empty ScriptRun merely lends its rows() to the
  // one screen, and at() throws if the run never came that far.
  ScriptRun shown;
  shown.screen = run.frames.at(n);
  return shown.rows(1, 25);
}

// For messages that later output may scroll away or the editor may cover. The whole row has to
// equal `line`; a row that merely contains it does not count.
bool shown_at_any_line(const ScriptRun& run, const std::string& line) {
  for (size_t n = 0; n < run.frames.size(); ++n) {
    std::vector<std::string> rows = rows_waiting_for(run, n);
    if (std::find(rows.begin(), rows.end(), line) != rows.end()) return true;
  }
  return false;
}

// The cloth a kept blend weaves, without the colours: the file gives a
// colourless blend a white warp and a blue weft.
draft::Cloth woven_without_colours(const draft::Draft& kept) {
  draft::Cloth woven = draft::weave_cloth(kept);
  woven.warp_colours.clear();
  woven.weft_colours.clear();
  return woven;
}

// The blender's screen as it opens, waiting for the first draft.
const Lines blender_start = {
    "A DRAFT-BLENDER",
    "",
    "TWO DRAFTS BLENDED INTO ONE CLOTH THAT PASSES FROM THE FIRST INTO THE",
    "SECOND IN STEPS, ACROSS THE WARP OR DOWN THE WEFT, AND THE DRAFT THAT",
    "WEAVES IT. A DRAFT IS A WIF, FIBERWORKS (.DTX) OR WEAVEPOINT (.WPO) FILE.",
    "",
    "FIRST DRAFT (FILE), OR RETURN FOR THE MENU?",
};

// The drafts, the direction, the steps, their width, and a loom of any size.
const Lines twill_into_plain = {"twill.wif", "plain.wif", "1", "2", "4", ""};

TEST_F(Blender, TheDialogueAndItsScreen) {
  ScriptRun run = run_keys(run_blender, then(twill_into_plain, {"", key('Q'), "N", "0"}));
  EXPECT_TRUE(run.switched_to("VOLAN"));
  // The start's rows, its question answered.
  Lines expected = Lines(blender_start.begin(), blender_start.end() - 1) +
                   Lines{
                       "FIRST DRAFT (FILE), OR RETURN FOR THE MENU? twill.wif",
                       "SECOND DRAFT (FILE), OR RETURN FOR ANOTHER FIRST DRAFT? plain.wif",
                       "BLEND ACROSS THE WARP (1) OR DOWN THE WEFT (2), RETURN: OTHER DRAFTS? 1",
                       "NUMBER OF STEPS (1 TO 20, RETURN: OTHER DRAFTS)? 2",
                       "RETURN TAKES 4 THREADS, THE REPEAT OF THE FIRST DRAFT.",
                       "THREADS IN EACH STEP? 4",
                       "THE BLEND NEEDS 6 HARNESSES AND 4 TREADLES",
                       "HARNESSES ON YOUR LOOM (RETURN: ANY)?",
                       "PRESS RETURN TO OPEN THE BLEND IN THE DRAFT EDITOR",
                   };
  std::vector<std::string> rows = rows_waiting_for(run, 6);  // the Return before the editor
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 15), expected);
}

// The blend opens in the draft editor, where it is changed and saved; Q
// there brings the closing choice.
TEST_F(Blender, TheBlendInTheEditor) {
  ScriptRun run = run_keys(
      run_blender, then(twill_into_plain,
                        {"", key(Key::right), key(' '), key('S'), "blend.wif", key('Q'), "0"}));
  EXPECT_TRUE(run.switched_to("VOLAN"));
  std::vector<std::string> editing = rows_of(run.cell_frames.at(0));  // the editor's first key
  EXPECT_EQ(editing[21].substr(0, 59),
            "THREAD 1 OF 12  PICK 1 OF 4  HARNESS 1 OF 6  TREADLE 1 OF 4");
  draft::ReadResult saved = draft::parse_wif(read_file("blend.wif"));
  ASSERT_TRUE(saved.draft) << saved.refusal.reason;
  EXPECT_EQ(saved.draft->program, "BLENDER");
  // Thread 2 was moved from harness 2 onto harness 1 before the save.
  EXPECT_EQ(saved.draft->threading[1], draft::Mask{1});
  EXPECT_EQ(saved.draft->threads(), 12);
  // The closing choice, as the screen was when it was answered.
  std::vector<std::string> rows = rows_of(run.answered.back());
  EXPECT_NE(
      std::find(rows.begin(), rows.end(),
                "ENTER NUMERAL 1 TO REPEAT THIS PROGRAM; ENTER ANY OTHER NUMERAL TO RETURN TO"),
      rows.end());
}

TEST_F(Blender, RefusalsAskTheSameQuestionAgain) {
  Lines typed = {"missing.wif", "twill.wif", "plain.wif", "3", "x",    "2", "0", "21",
                 "2.5",         "x",         "2",         "0", "many", "",  ""};
  ScriptRun run = run_keys(run_blender, then(typed, {"", key('Q'), "N", "0"}));
  EXPECT_TRUE(run.switched_to("VOLAN"));
  std::vector<std::string> expected = {
      "FIRST DRAFT (FILE), OR RETURN FOR THE MENU? twill.wif",
      "SECOND DRAFT (FILE), OR RETURN FOR ANOTHER FIRST DRAFT? plain.wif",
      "BLEND ACROSS THE WARP (1) OR DOWN THE WEFT (2), RETURN: OTHER DRAFTS? 3",
      "PLEASE TYPE 1 OR 2",
      "BLEND ACROSS THE WARP (1) OR DOWN THE WEFT (2), RETURN: OTHER DRAFTS? x",
      "PLEASE TYPE 1 OR 2",
      "BLEND ACROSS THE WARP (1) OR DOWN THE WEFT (2), RETURN: OTHER DRAFTS? 2",
      "NUMBER OF STEPS (1 TO 20, RETURN: OTHER DRAFTS)? 0",
      "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 20",
      "NUMBER OF STEPS (1 TO 20, RETURN: OTHER DRAFTS)? 21",
      "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 20",
      "NUMBER OF STEPS (1 TO 20, RETURN: OTHER DRAFTS)? 2.5",
      "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 20",
      "NUMBER OF STEPS (1 TO 20, RETURN: OTHER DRAFTS)? x",
      "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 20",
      "NUMBER OF STEPS (1 TO 20, RETURN: OTHER DRAFTS)? 2",
      "RETURN TAKES 4 PICKS, THE REPEAT OF THE FIRST DRAFT.",
      "PICKS IN EACH STEP? 0",
      "PLEASE TYPE A WHOLE NUMBER OF PICKS FROM 1 TO 10000",
      "PICKS IN EACH STEP? many",
      "PLEASE TYPE A WHOLE NUMBER OF PICKS FROM 1 TO 10000",
      "PICKS IN EACH STEP?",
      "THE BLEND NEEDS 4 HARNESSES AND 6 TREADLES",
      "HARNESSES ON YOUR LOOM (RETURN: ANY)?",
      "PRESS RETURN TO OPEN THE BLEND IN THE DRAFT EDITOR",
  };
  EXPECT_TRUE(shown_at_any_line(run, "CANNOT OPEN missing.wif: NO SUCH FILE OR DIRECTORY"));
  // The screen has scrolled: its last rows hold the dialogue's end.
  std::vector<std::string> rows = rows_waiting_for(run, typed.size());
  EXPECT_EQ(std::vector<std::string>(rows.end() - static_cast<long>(expected.size()), rows.end()),
            expected);
}

// Return is a way back at every question a weaver may have reached by
// mistake: at the first draft to the menu (Caps Lock as it was), at the
// second draft, the direction and the steps to the first draft again.
TEST_F(Blender, ReturnGoesBackAQuestionAtATime) {
  ScriptOptions caps;
  caps.keyboard_status = caps_lock_bit;
  ScriptRun menu = run_keys(run_blender, then(Lines{""}, {}), caps);
  EXPECT_TRUE(menu.switched_to("VOLAN"));
  EXPECT_EQ(menu.keyboard_status, caps_lock_bit);
  EXPECT_EQ(menu.rows()[6], "FIRST DRAFT (FILE), OR RETURN FOR THE MENU?");

  const std::vector<std::string> first_again = blender_start + Lines{""};
  struct {
    Lines typed;  // the last one a Return
    std::string asked;
  } cases[] = {
      {{"twill.wif", ""}, "SECOND DRAFT (FILE), OR RETURN FOR ANOTHER FIRST DRAFT?"},
      {{"twill.wif", "plain.wif", ""},
       "BLEND ACROSS THE WARP (1) OR DOWN THE WEFT (2), RETURN: OTHER DRAFTS?"},
      {{"twill.wif", "plain.wif", "1", " "}, "NUMBER OF STEPS (1 TO 20, RETURN: OTHER DRAFTS)?"},
      // After a refused blend the steps are asked again, and Return still leaves.
      {{"twill.wif", "plain.wif", "1", "2", "", "4", "", "1", ""},
       "NUMBER OF STEPS (1 TO 20, RETURN: OTHER DRAFTS)?"},
  };
  for (const auto& c : cases) {
    ScriptRun run = run_keys(run_blender, then(c.typed + Lines{""}, {}));
    EXPECT_TRUE(run.switched_to("VOLAN")) << c.asked;
    std::vector<std::string> before = rows_waiting_for(run, c.typed.size() - 1);
    EXPECT_NE(std::find(before.begin(), before.end(), c.asked), before.end()) << c.asked;
    std::vector<std::string> after = rows_waiting_for(run, c.typed.size());
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 8), first_again) << c.asked;
  }
}

// A draft with no picks (or no threads) cannot be blended in either
// direction: it is refused where it is named, not after the steps, which
// would then be asked again for ever.
TEST_F(Blender, ADraftWithoutPicksIsRefusedAtItsQuestion) {
  draft::Draft empty = twill();
  empty.picks.clear();
  write_file("nopicks.wif", draft::format_wif(empty));
  ScriptRun run =
      run_keys(run_blender,
               then(Lines{"nopicks.wif", "twill.wif", "nopicks.wif", "plain.wif", "1", "2", "", ""},
                    {"", key('Q'), "N", "0"}));
  EXPECT_TRUE(run.switched_to("VOLAN"));
  std::vector<std::string> expected = {
      "FIRST DRAFT (FILE), OR RETURN FOR THE MENU? nopicks.wif",
      "nopicks.wif HAS NO PICKS TO BLEND",
      "FIRST DRAFT (FILE), OR RETURN FOR THE MENU? twill.wif",
      "SECOND DRAFT (FILE), OR RETURN FOR ANOTHER FIRST DRAFT? nopicks.wif",
      "nopicks.wif HAS NO PICKS TO BLEND",
      "SECOND DRAFT (FILE), OR RETURN FOR ANOTHER FIRST DRAFT? plain.wif",
      "BLEND ACROSS THE WARP (1) OR DOWN THE WEFT (2), RETURN: OTHER DRAFTS? 1",
  };
  std::vector<std::string> rows = rows_waiting_for(run, 5);
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 6, rows.begin() + 13), expected);
}

TEST_F(Blender, ABlendTooLargeOrPastTheLoomAsksTheStepsAgain) {
  ScriptRun run = run_keys(run_blender, then(Lines{"wide.wif", "plain.wif", "1", "20", "500", "1",
                                                   "64", "1", "2", "2", "", ""},
                                             {key('Q'), "N", "0"}));
  EXPECT_TRUE(run.switched_to("VOLAN"));
  EXPECT_TRUE(shown_at_any_line(run, "A BLEND HAS AT MOST 10000 THREADS"));
  EXPECT_TRUE(shown_at_any_line(run, "THE BLEND NEEDS 66 HARNESSES AND 64 TREADLES"));
  EXPECT_TRUE(shown_at_any_line(
      run, "A LOOM OF AT MOST 64 HARNESSES AND 64 TREADLES CANNOT WEAVE THIS BLEND"));
  EXPECT_TRUE(shown_at_any_line(run, "THE SMALLEST, NEEDS 66 HARNESSES; A LOOM HAS AT MOST 64"));
  // Steps of two threads take few of the wide draft's columns.
  EXPECT_TRUE(shown_at_any_line(run, "THE BLEND NEEDS 5 HARNESSES AND 5 TREADLES"));
}

TEST_F(Blender, TheBlendIsKeptAsADraftThatWeavesIt) {
  std::filesystem::create_directory("drafts");
  ScriptOptions options;
  options.drafts_folder = "drafts";
  ScriptRun run = run_keys(run_blender, then(twill_into_plain, {"", key('Q'), "N", "1"}), options);
  ASSERT_EQ(run.drafts.size(), 1u);
  draft::ReadResult kept = draft::parse_wif(read_file(run.drafts[0]));
  ASSERT_TRUE(kept.draft) << kept.refusal.reason;
  EXPECT_EQ(kept.draft->title, "BLEND OF Twill AND plain.wif");
  EXPECT_EQ(kept.draft->program, "BLENDER");
  draft::Cloth expected =
      *draft::blend(twill(), plain(), draft::BlendDirection::across_warp, 2, 4).cloth;
  EXPECT_EQ(woven_without_colours(*kept.draft), expected);
  // 1 at the closing choice blends again from the first question.
  EXPECT_EQ(run.rows()[0], "A DRAFT-BLENDER");
  EXPECT_EQ(run.exit.kind, ProgramExit::input_closed);
}

// The weaver's loom: a blend needing more harnesses than it has asks the
// steps again; where only the treadles are too many, a dobby weaves the
// blend from its liftplan and a treadle loom asks the steps again.
TEST_F(Blender, TheBlendIsKeptWithinTheWeaversLoom) {
  std::filesystem::create_directory("drafts");
  ScriptOptions options;
  options.drafts_folder = "drafts";
  // Steps of two threads of the wide draft need 5 harnesses and 5 treadles;
  // no blend of its whole repeat fits, so each refusal offers the way out,
  // and 1 there asks the steps again.
  Lines typed = {"wide.wif", "plain.wif", "1", "2", "2", "4", "", "1", "2", "2", "1", "1", "1", ""};
  ScriptRun run = run_keys(run_blender, then(typed, {key('Q'), "N", "0"}), options);
  EXPECT_TRUE(run.switched_to("VOLAN"));
  std::vector<std::string> rows = rows_waiting_for(run, 11);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::vector<std::string> expected = {
      "THE BLEND NEEDS 5 HARNESSES AND 5 TREADLES",
      "HARNESSES ON YOUR LOOM (RETURN: ANY)? 4",
      "TREADLES ON YOUR LOOM (RETURN: ANY)?",
      "THE BLEND NEEDS 5 HARNESSES; YOUR LOOM HAS 4",
      "NO BLEND OF THE TWO WHOLE REPEATS FITS YOUR LOOM: ONE STEP OF 64 THREADS,",
      "THE SMALLEST, NEEDS 66 HARNESSES; YOUR LOOM HAS 4",
      "OTHER STEPS (1), OTHER DRAFTS (2) OR THE MENU (3)? 1",
      "NUMBER OF STEPS (1 TO 20, RETURN: OTHER DRAFTS)? 2",
      "RETURN TAKES 64 THREADS, THE REPEAT OF THE FIRST DRAFT.",
      "THREADS IN EACH STEP? 2",
      "THE BLEND NEEDS 5 HARNESSES AND 5 TREADLES",
      "THE BLEND NEEDS 5 HARNESSES; YOUR LOOM HAS 4",  // the loom asked once
      "NO BLEND OF THE TWO WHOLE REPEATS FITS YOUR LOOM: ONE STEP OF 64 THREADS,",
      "THE SMALLEST, NEEDS 66 HARNESSES; YOUR LOOM HAS 4",
      "OTHER STEPS (1), OTHER DRAFTS (2) OR THE MENU (3)? 1",
      "NUMBER OF STEPS (1 TO 20, RETURN: OTHER DRAFTS)?",
  };
  EXPECT_EQ(std::vector<std::string>(rows.end() - 16, rows.end()), expected);
  ASSERT_EQ(run.drafts.size(), 1u);
  draft::ReadResult kept = draft::parse_wif(read_file(run.drafts[0]));
  ASSERT_TRUE(kept.draft);
  EXPECT_LE(kept.draft->harnesses, 4);
}

TEST_F(Blender, ADobbyWeavesFromTheLiftplanWhereOnlyTheTreadlesAreTooFew) {
  std::filesystem::create_directory("drafts");
  ScriptOptions options;
  options.drafts_folder = "drafts";
  Lines treadle_loom = {"wide.wif", "plain.wif", "1", "2", "2", "8", "4", "N", "1", "1", "1", ""};
  ScriptRun refused = run_keys(run_blender, then(treadle_loom, {key('Q'), "N", "0"}), options);
  EXPECT_TRUE(refused.switched_to("VOLAN"));
  EXPECT_TRUE(shown_at_any_line(refused, "A DOBBY (Y/N)? N"));
  EXPECT_TRUE(shown_at_any_line(refused, "THE BLEND NEEDS 5 TREADLES; YOUR LOOM HAS 4"));

  std::filesystem::remove_all("drafts");
  std::filesystem::create_directory("drafts");
  Lines dobby = {"wide.wif", "plain.wif", "1", "2", "2", "8", "4", "Y", ""};
  ScriptRun run = run_keys(run_blender, then(dobby, {key('Q'), "N", "0"}), options);
  EXPECT_TRUE(run.switched_to("VOLAN"));
  EXPECT_TRUE(shown_at_any_line(run, "YOUR DOBBY WEAVES THE BLEND FROM ITS LIFTPLAN"));
  ASSERT_EQ(run.drafts.size(), 1u);
  draft::ReadResult kept = draft::parse_wif(read_file(run.drafts[0]));
  ASSERT_TRUE(kept.draft) << kept.refusal.reason;
  EXPECT_TRUE(kept.draft->liftplan());
  EXPECT_EQ(kept.draft->harnesses, 5);
  draft::Cloth expected =
      *draft::blend(straight64(), plain(), draft::BlendDirection::across_warp, 2, 2).cloth;
  EXPECT_EQ(woven_without_colours(*kept.draft), expected);
}

// A blend of more than 64 different picks on few harnesses: no treadle
// loom weaves it, a dobby does from its liftplan.
TEST_F(Blender, PastSixtyFourTreadlesADobbyWeavesTheLiftplan) {
  draft::Draft lifts;
  lifts.title = "Lifts";
  lifts.harnesses = 8;
  for (int h = 0; h < 8; ++h) lifts.threading.push_back(draft::Mask{1} << h);
  for (draft::Mask m = 1; m <= 100; ++m) lifts.picks.push_back(m);  // 100 different sheds
  write_file("lifts.wif", draft::format_wif(lifts));
  std::filesystem::create_directory("drafts");
  ScriptOptions options;
  options.drafts_folder = "drafts";

  Lines treadles = {"lifts.wif", "plain.wif", "1", "1", "", "", "N", "1", "1", "1"};
  ScriptRun refused = run_keys(run_blender, then(treadles, {key('Q'), "N", "0"}), options);
  EXPECT_TRUE(shown_at_any_line(refused, "THE BLEND NEEDS 9 HARNESSES AND 100 TREADLES"));
  EXPECT_TRUE(shown_at_any_line(refused, "A DOBBY (Y/N)? N"));
  EXPECT_TRUE(shown_at_any_line(
      refused, "A LOOM OF AT MOST 64 HARNESSES AND 64 TREADLES CANNOT WEAVE THIS BLEND"));
  EXPECT_TRUE(shown_at_any_line(refused,
                                "THE SMALLEST, NEEDS 100 TREADLES; A TREADLE LOOM HAS AT MOST 64"));

  std::filesystem::remove_all("drafts");
  std::filesystem::create_directory("drafts");
  Lines dobby = {"lifts.wif", "plain.wif", "1", "1", "", "", "Y", ""};
  ScriptRun run = run_keys(run_blender, then(dobby, {key('Q'), "N", "0"}), options);
  EXPECT_TRUE(run.switched_to("VOLAN"));
  EXPECT_TRUE(shown_at_any_line(run, "YOUR DOBBY WEAVES THE BLEND FROM ITS LIFTPLAN"));
  ASSERT_EQ(run.drafts.size(), 1u);
  draft::ReadResult kept = draft::parse_wif(read_file(run.drafts[0]));
  ASSERT_TRUE(kept.draft) << kept.refusal.reason;
  EXPECT_TRUE(kept.draft->liftplan());
  EXPECT_EQ(kept.draft->harnesses, 9);  // a column of the plain weave is one of the others
  draft::Cloth expected =
      *draft::blend(lifts, plain(), draft::BlendDirection::across_warp, 1, 8).cloth;
  EXPECT_EQ(woven_without_colours(*kept.draft), expected);
}

// Where not even one step of the whole repeats fits the loom, the weaver is
// told so and why, and leaves for other drafts or the menu rather than
// being asked the steps for ever.
TEST_F(Blender, WhereNoBlendFitsTheLoomTheWeaverIsToldAndLeaves) {
  // Twill into plain weave needs 6 harnesses however it is stepped.
  const Lines on_four = {"twill.wif", "plain.wif", "1", "2", "", "4", ""};
  ScriptOptions caps;
  caps.keyboard_status = caps_lock_bit;
  ScriptRun menu = run_keys(run_blender, then(on_four, {"x", "4", "3"}), caps);
  EXPECT_TRUE(menu.switched_to("VOLAN"));
  EXPECT_EQ(menu.keyboard_status, caps_lock_bit);  // Caps Lock as it was
  std::vector<std::string> expected = {
      "THREADS IN EACH STEP?",
      "THE BLEND NEEDS 6 HARNESSES AND 4 TREADLES",
      "HARNESSES ON YOUR LOOM (RETURN: ANY)? 4",
      "TREADLES ON YOUR LOOM (RETURN: ANY)?",
      "THE BLEND NEEDS 6 HARNESSES; YOUR LOOM HAS 4",
      "NO BLEND OF THE TWO WHOLE REPEATS FITS YOUR LOOM: ONE STEP OF 4 THREADS,",
      "THE SMALLEST, NEEDS 6 HARNESSES; YOUR LOOM HAS 4",
      "OTHER STEPS (1), OTHER DRAFTS (2) OR THE MENU (3)? x",
      "PLEASE TYPE A NUMBER",
      "OTHER STEPS (1), OTHER DRAFTS (2) OR THE MENU (3)? 4",
      "PLEASE TYPE 1, 2 OR 3",
      "OTHER STEPS (1), OTHER DRAFTS (2) OR THE MENU (3)? 3",
  };
  std::vector<std::string> rows = menu.rows();  // as the switch left it
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 11, rows.begin() + 23), expected);

  // 2 takes other drafts from the first question; their blend is made.
  std::filesystem::create_directory("drafts");
  ScriptOptions options;
  options.drafts_folder = "drafts";
  Lines other = on_four + Lines{"2", "twill.wif", "twill.wif", "1", "2", "", "4", "", ""};
  ScriptRun run = run_keys(run_blender, then(other, {key('Q'), "N", "0"}), options);
  EXPECT_TRUE(run.switched_to("VOLAN"));
  std::vector<std::string> asked = rows_waiting_for(run, on_four.size() + 1);
  EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.begin() + 7), blender_start);
  ASSERT_EQ(run.drafts.size(), 1u);
  draft::ReadResult kept = draft::parse_wif(read_file(run.drafts[0]));
  ASSERT_TRUE(kept.draft);
  EXPECT_EQ(kept.draft->harnesses, 4);
}

// Down the weft the sheds are the treadles: a treadle loom with too few
// of them is told what the smallest blend of picks needs.
TEST_F(Blender, DownTheWeftTheSmallestBlendsTreadlesAreNamed) {
  Lines typed = {"twill.wif", "plain.wif", "2", "2", "", "8", "4", "N", "3"};
  ScriptRun run = run_keys(run_blender, then(typed, {}));
  EXPECT_TRUE(run.switched_to("VOLAN"));
  std::vector<std::string> rows = rows_waiting_for(run, typed.size() - 1);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::vector<std::string> expected = {
      "A DOBBY (Y/N)? N",
      "THE BLEND NEEDS 6 TREADLES; YOUR LOOM HAS 4",
      "NO BLEND OF THE TWO WHOLE REPEATS FITS YOUR LOOM: ONE STEP OF 4 PICKS,",
      "THE SMALLEST, NEEDS 6 TREADLES; YOUR LOOM HAS 4",
      "OTHER STEPS (1), OTHER DRAFTS (2) OR THE MENU (3)?",
  };
  EXPECT_EQ(std::vector<std::string>(rows.end() - 5, rows.end()), expected);
}

// Return takes the weaves' true repeat, not the files' thread counts.
TEST_F(Blender, ReturnTakesTheTrueRepeat) {
  draft::Draft point = twill();
  point.threading = {1, 2, 4, 8, 4, 2, 1, 2, 4, 8, 4, 2};  // 1 2 3 4 3 2, twice
  write_file("point.wif", draft::format_wif(point));
  std::filesystem::create_directory("drafts");
  ScriptOptions options;
  options.drafts_folder = "drafts";
  ScriptRun run = run_keys(
      run_blender,
      then(Lines{"point.wif", "plain.wif", "1", "2", "", "", ""}, {key('Q'), "N", "0"}), options);
  EXPECT_TRUE(shown_at_any_line(run, "RETURN TAKES 6 THREADS, THE REPEAT OF THE FIRST DRAFT."));
  ASSERT_EQ(run.drafts.size(), 1u);
  draft::ReadResult kept = draft::parse_wif(read_file(run.drafts[0]));
  ASSERT_TRUE(kept.draft);
  EXPECT_EQ(kept.draft->threads(), 3 * 6);

  ScriptRun both = run_keys(run_blender, then(Lines{"plain.wif", "plain.wif", "2", "1", "", "", ""},
                                              {key('Q'), "N", "0"}));
  EXPECT_TRUE(shown_at_any_line(both, "RETURN TAKES 2 PICKS, THE REPEAT OF BOTH DRAFTS."));
}

TEST(BlenderRepeat, TheSmallestPeriod) {
  struct {
    std::vector<draft::Mask> sequence;
    int period;
  } cases[] = {{{}, 0},        {{1}, 1},       {{1, 1, 1}, 1},    {{1, 2, 1, 2}, 2},
               {{1, 2, 1}, 2}, {{1, 2, 3}, 3}, {{1, 2, 1, 1}, 3}, {{1, 2, 4, 8, 4, 2, 1, 2}, 6}};
  for (const auto& c : cases) EXPECT_EQ(draft::smallest_period(c.sequence), c.period);
}

// A .dtx whose treadling presses treadles past its header's count is taken,
// and the blender says so.
TEST_F(Blender, ADtxTreadlingPastItsTreadlesIsWarnedOf) {
  write_file("past.dtx",
             "@@Info\n%%shafts 2\n%%treadles 1\n@@Threading\n1 2\n@@Tieup\n01\n10\n"
             "@@Treadling\n1 2\n");
  ScriptRun run = run_keys(run_blender, then(Lines{"past.dtx", "plain.wif", "1", "1", "", "", ""},
                                             {key('Q'), "N", "0"}));
  EXPECT_TRUE(
      shown_at_any_line(run, "past.dtx: THE TREADLING PRESSES TREADLE 2; THE FILE HAS 1 TREADLE"));
}

TEST(BlenderAnswers, WholeNumbersAsTyped) {
  struct {
    const char* typed;
    int expected;
  } cases[] = {{"12", 12}, {" 12 ", 12}, {"12.0", 12},  {"+12", 12},   {"0", 0},   {"-3", 0},
               {"1.5", 0}, {"10001", 0}, {"1e3", 1000}, {"1E3", 1000}, {"1e5", 0}, {"10000", 10000},
               {"1,2", 0}, {"", 0},      {".", 0},      {"12 3", 0},   {"1e", 0}};
  for (const auto& c : cases) EXPECT_EQ(whole_typed(c.typed, 10000), c.expected) << c.typed;
}

}  // namespace
}  // namespace volan::blender
