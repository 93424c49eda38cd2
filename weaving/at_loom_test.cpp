#include "weaving/at_loom.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "console/testing/scripted.h"
#include "console/testing/temp_folder.h"
#include "os/capitals.h"
#include "weaving/fixtures_test.h"
#include "weaving/kept.h"
#include "weaving/loom_setup.h"

namespace volan::weaving {
namespace {

using fixtures::make;
using fixtures::twill;

// A loom the test drives: the events it gives at each poll (counted from
// 1), and every lift and direction it is told.
struct FakeLoom {
  std::map<int, std::vector<loom::Event>> at_poll;
  std::map<int, std::string> status_from;  // the status from that poll on
  int told_harnesses = 0;
  int polls = 0;
  std::vector<std::vector<bool>> lifts;
  std::vector<bool> directions;
};

class FakePort : public LoomPort {
 public:
  explicit FakePort(FakeLoom& l) : l_(l) {}
  std::vector<loom::Event> poll() override {
    ++l_.polls;
    if (auto s = l_.status_from.find(l_.polls); s != l_.status_from.end()) status_ = s->second;
    auto e = l_.at_poll.find(l_.polls);
    return e == l_.at_poll.end() ? std::vector<loom::Event>{} : e->second;
  }
  void set_lift(const std::vector<bool>& lifted) override { l_.lifts.push_back(lifted); }
  void set_direction(bool weaving) override { l_.directions.push_back(weaving); }
  std::string status() const override { return status_; }
  bool direction_from_loom() const override { return false; }
  int harnesses() const override { return l_.told_harnesses; }

 private:
  FakeLoom& l_;
  std::string status_;
};

// 2 January 2027 at noon, UTC: the same day in every time zone but the
// farthest.
constexpr std::time_t january_2 = 1798891200;

loom::Event event(loom::Event::Type type, std::string text = "", int count = 0) {
  return {type, std::move(text), count};
}
loom::Event want_pick() { return event(loom::Event::want_pick); }

class AtLoom : public test_support::InTempFolder {
 protected:
  AtLoomOptions options() {
    AtLoomOptions o;
    o.place_book = path("state/volan/places.db");
    o.config_file = path("config/volan/loom.conf");
    o.clock = [] { return january_2; };
    o.open_loom = [this](const loom::Config&, const std::string&, std::string&) {
      return std::make_unique<FakePort>(loom_);
    };
    return o;
  }
  ScriptRun weave(const draft::Draft& d, Script keys, const AtLoomOptions& o) {
    return run_keys([&](Console& con) { weave_at_loom(con, d, o); }, std::move(keys));
  }
  ScriptRun weave(const draft::Draft& d, Script keys) {
    return weave(d, std::move(keys), options());
  }

  static std::string row(const CellScreen& cells, int r) {  // from 1
    return cells.row_text(r - 1);
  }
  // Row 2 of the screen as each key was waited for.
  static std::vector<std::string> places(const ScriptRun& run) {
    std::vector<std::string> out;
    for (const CellScreen& c : run.cell_frames) out.push_back(row(c, 2));
    return out;
  }

  FakeLoom loom_;
};

TEST_F(AtLoom, TheScreenReadFromTheBench) {
  ScriptRun run = weave(twill(), {key(' '), key('Q')});
  ASSERT_GE(run.cell_frames.size(), 2u);
  const CellScreen& s = run.cell_frames[1];
  // The pick and the count, and the repeat, five rows high.
  std::vector<std::string> expected = {
      " AT THE LOOM: FIXTURE                                                   WEAVING",
      " PICK 2 OF 4, REPEAT 1",
      " PICK              REPEAT                               WEFT",
      " \xdb\xdb\xdb\xdb    \xdb \xdb  \xdb      \xdb",
      "    \xdb   \xdb  \xdb  \xdb     \xdb\xdb",
      " \xdb\xdb\xdb\xdb   \xdb  \xdb\xdb\xdb\xdb      \xdb                                   NO "
      "COLOUR GIVEN",
      " \xdb     \xdb      \xdb      \xdb",
      " \xdb\xdb\xdb\xdb \xdb       \xdb     \xdb\xdb\xdb",
  };
  for (int r = 1; r <= 8; ++r) EXPECT_EQ(row(s, r), expected[r - 1]) << "row " << r;
  EXPECT_EQ(row(s, 10).substr(0, 18), " TREADLES TO PRESS");
  EXPECT_EQ(row(s, 25),
            " NO LOOM: TREADLE, THEN PRESS SPACE FOR THE NEXT PICK             H OR F1: KEYS");
  // The next picks at the right: a swatch of the weft, the pick, its treadle.
  EXPECT_EQ(row(s, 11).substr(56), "      3  3");
  EXPECT_EQ(row(s, 12).substr(56), "      4  4");
  EXPECT_EQ(row(s, 13).substr(56), "      1  1");
  EXPECT_EQ(s.at(10, 56).bg, (Rgb{0, 0, 170}));
  // The cloth: the current pick marked on row 21, thread 1 at the left.
  EXPECT_EQ(row(s, 21).substr(0, 1), "\x10");
  // Pick 2 lifts harnesses 2 and 3 on a white warp: threads 2 and 3 show warp.
  EXPECT_EQ(s.at(20, 2).bg, (Rgb{0, 0, 170}));
  EXPECT_EQ(s.at(20, 3).bg, (Rgb{255, 255, 255}));
  EXPECT_EQ(s.at(20, 4).bg, (Rgb{255, 255, 255}));
  EXPECT_EQ(s.at(20, 5).bg, (Rgb{0, 0, 170}));
}

TEST_F(AtLoom, WeavingAndUnweavingByKey) {
  ScriptRun run =
      weave(twill(), {key(Key::down), key(Key::enter), key(Key::page_down), key(' '), key('u'),
                      key(' '), key(' '), key(Key::backspace), key('U'), key(' '), key('Q')});
  std::vector<std::string> expected = {
      " PICK 1 OF 4, REPEAT 1", " PICK 2 OF 4, REPEAT 1", " PICK 3 OF 4, REPEAT 1",
      " PICK 4 OF 4, REPEAT 1", " PICK 1 OF 4, REPEAT 2", " PICK 1 OF 4, REPEAT 2",
      " PICK 4 OF 4, REPEAT 1", " PICK 3 OF 4, REPEAT 1", " PICK 2 OF 4, REPEAT 1",
      " PICK 2 OF 4, REPEAT 1", " PICK 3 OF 4, REPEAT 1",
  };
  EXPECT_EQ(places(run), expected);
  // Unweaving in words, in red.
  const CellScreen& unweaving = run.cell_frames[6];
  EXPECT_EQ(row(unweaving, 1).substr(70), "UNWEAVING");
  EXPECT_EQ(unweaving.at(0, 70).bg, (Rgb{170, 0, 0}));
  EXPECT_EQ(row(run.cell_frames[10], 1).substr(72), "WEAVING");
}

TEST_F(AtLoom, TabbySeparatorsAndJumps) {
  ScriptRun run = weave(twill(), {key('T'), key(' '), key(' '), key('R'), key('J'), "4", key(' '),
                                  key(' '), key('J'), "9", key('J'), "", key('Q')});
  std::vector<std::string> expected = {
      " PICK 1 OF 4, REPEAT 1",
      " PICK 1 OF 4, REPEAT 1                                                 TABBY ON",
      " TABBY A AFTER PICK 1 OF 4, REPEAT 1                                   TABBY ON",
      " PICK 2 OF 4, REPEAT 1                                                 TABBY ON",
      " PICK 2 OF 4, REPEAT 1                                  TABBY ON, SEPARATORS ON",
      " PICK 2 OF 4, REPEAT 1                                  TABBY ON, SEPARATORS ON",  // J
      " PICK 4 OF 4, REPEAT 1                                  TABBY ON, SEPARATORS ON",
      " TABBY B AFTER PICK 4 OF 4, REPEAT 1                    TABBY ON, SEPARATORS ON",
      " END OF REPEAT 1: EVERY HARNESS DOWN                    TABBY ON, SEPARATORS ON",
      " END OF REPEAT 1: EVERY HARNESS DOWN                    TABBY ON, SEPARATORS ON",  // J
      " END OF REPEAT 1: EVERY HARNESS DOWN                    TABBY ON, SEPARATORS ON",
      " END OF REPEAT 1: EVERY HARNESS DOWN                    TABBY ON, SEPARATORS ON",  // J
      " END OF REPEAT 1: EVERY HARNESS DOWN                    TABBY ON, SEPARATORS ON",
  };
  EXPECT_EQ(places(run), expected);
  // The tabby pick's harnesses, worked out from the threading.
  EXPECT_NE(row(run.cell_frames[2], 10).find("HARNESSES TO LIFT FOR TABBY A"), std::string::npos);
  EXPECT_NE(row(run.cell_frames[2], 15).find("LIFT 1 3"), std::string::npos);
  // J's question, and a pick the draft has not.
  ASSERT_FALSE(run.cells_answered.empty());
  EXPECT_EQ(row(run.cells_answered[0], 25), "PICK TO WEAVE NEXT? 4");
  EXPECT_EQ(row(run.cell_frames[10], 25).substr(0, 31), " PLEASE TYPE A PICK FROM 1 TO 4");
}

TEST_F(AtLoom, ALiftplanShowsTheHarnessesToLift) {
  draft::Draft d = make(8, 0, {1, 2, 3, 4, 5, 6, 7, 8}, {}, {}, {1, 2});
  d.picks[0] |= fixtures::on({3, 8});
  ScriptRun run = weave(d, {key('Q')});
  const CellScreen& s = run.cell_frames[0];
  EXPECT_EQ(row(s, 10).substr(0, 18), " HARNESSES TO LIFT");
  EXPECT_NE(row(s, 15).find("LIFT 1 3 8"), std::string::npos);
  // A box a harness: lifted ones bright.
  const int width = 4;                                         // at most four columns a harness
  EXPECT_EQ(s.at(10, 1).bg, (Rgb{255, 255, 85}));              // harness 1
  EXPECT_EQ(s.at(10, 1 + width).bg, (Rgb{85, 85, 85}));        // harness 2
  EXPECT_EQ(s.at(10, 1 + 7 * width).bg, (Rgb{255, 255, 85}));  // harness 8
}

TEST_F(AtLoom, AWeftColourChangeRingsTheBell) {
  draft::Draft d = twill();
  d.weft_colours = {{200, 0, 0}, {200, 0, 0}, {0, 0, 200}, {0, 0, 200}};
  ScriptRun run = weave(d, {key(' '), key('Q')});
  EXPECT_EQ(run.bells, 0);
  EXPECT_EQ(run.cell_frames[0].at(5, 60).bg, (Rgb{200, 0, 0}));  // the swatch
  run = weave(d, {key(' '), key(' '), key('Q')});
  EXPECT_EQ(run.bells, 1);
  EXPECT_EQ(run.cell_frames[2].at(5, 60).bg, (Rgb{0, 0, 200}));
}

TEST_F(AtLoom, ThePlaceIsKeptForTheDraftAndFoundByWhatItWeaves) {
  weave(twill(), {key(' '), key(' '), key('T'), key(' '), key('Q')});
  draft::Draft renamed = twill();
  renamed.title = "A COPY";
  ScriptRun again = weave(renamed, {key(' '), key('Q')});
  EXPECT_EQ(row(again.cell_frames[0], 2),
            " TABBY A AFTER PICK 3 OF 4, REPEAT 1 (KEPT FROM 2 JANUARY)             TABBY ON");
  EXPECT_EQ(row(again.cell_frames[1], 2),
            " PICK 4 OF 4, REPEAT 1                                                 TABBY ON");
  draft::Draft edited = twill();
  edited.picks[3] = fixtures::on({1});
  ScriptRun fresh = weave(edited, {key('Q')});
  EXPECT_EQ(row(fresh.cell_frames[0], 2), " PICK 1 OF 4, REPEAT 1");
}

TEST_F(AtLoom, ADraftWithMoreHarnessesThanTheLoomIsRefused) {
  AtLoomOptions o = options();
  o.loom.kind = loom::Kind::seguin;
  o.loom.harnesses = 4;
  ScriptRun run = weave(make(8, 0, {1, 8}, {}, {}, {1}), {key('Q')}, o);
  ASSERT_FALSE(run.cell_frames.empty());
  EXPECT_EQ(row(run.cell_frames[0], 3), "  THE DRAFT HAS 8 HARNESSES, THE LOOM 4");
  EXPECT_EQ(loom_.lifts.size(), 0u);
  EXPECT_FALSE(run.cells);  // back on the colour text screen
}

// The refusal says what L does, under the refusal line; choosing no loom
// there asks the loom's harnesses too, so that a count kept from another
// loom can be given up and the draft woven.
TEST_F(AtLoom, ARefusedDraftCanBeWovenOnceLSetsAnotherLoom) {
  AtLoomOptions o = options();
  o.loom.kind = loom::Kind::seguin;
  o.loom.device = "/dev/ttyUSB0";
  o.loom.harnesses = 4;
  ScriptRun run = weave(make(8, 0, {1, 8}, {}, {}, {1}), {key('L'), "none", "0", "", key('Q')}, o);
  ASSERT_FALSE(run.cell_frames.empty());
  const CellScreen& refused = run.cell_frames[0];
  EXPECT_EQ(row(refused, 3), "  THE DRAFT HAS 8 HARNESSES, THE LOOM 4");
  EXPECT_EQ(row(refused, 5), "  L                          ANOTHER LOOM");
  EXPECT_EQ(row(refused, 6), "  ANY OTHER KEY              BACK TO THE EDITOR");
  EXPECT_EQ(row(refused, 25), "");
  EXPECT_EQ(row(run.cell_frames.back(), 2), " PICK 1 OF 1, REPEAT 1");
  auto saved = loom::parse_config(test_support::read_file(path("config/volan/loom.conf")));
  ASSERT_EQ(saved.index(), 0u);
  EXPECT_EQ(std::get<0>(saved).harnesses, 0);
}

// A loom set by L while weaving is held to the draft's harnesses as the
// loom at the start is: never driven with lifts it cannot make.
TEST_F(AtLoom, ALoomSetWhileWeavingThatIsTooSmallIsRefused) {
  ScriptRun run =
      weave(twill(), {key(' '), key('L'), "seguin", "/dev/ttyUSB0", "2", "n", "", key('x')});
  ASSERT_FALSE(run.cell_frames.empty());
  EXPECT_EQ(row(run.cell_frames.back(), 3), "  THE DRAFT HAS 4 HARNESSES, THE LOOM 2");
  EXPECT_TRUE(loom_.lifts.empty());
  EXPECT_FALSE(run.cells);  // any other key there leaves the weaving screen
}

// Unwoven back to pick 3 and turned to weave, then left: the loom opened
// again is sent pick 3 first, which weaves it again; its next ask is pick 4,
// not pick 3 a second time.
TEST_F(AtLoom, AnUnwovenPickIsWovenAgainOnceAfterASitting) {
  auto opened = open_place_book(path("state/volan/places.db"));
  ASSERT_EQ(opened.index(), 0u);
  Place unwoven{{Step::pattern, 1, 2}, true, true, {}};
  ASSERT_FALSE(std::get<0>(opened)->keep(draft_key(twill()), {unwoven, {}, january_2}));
  AtLoomOptions o = options();
  o.loom.kind = loom::Kind::avl_cd2;
  o.loom.device = "/dev/ttyUSB0";
  loom_.at_poll[1] = {want_pick()};
  ScriptRun run = weave(twill(), {no_key(), key('Q')}, o);
  using S = std::vector<bool>;
  EXPECT_EQ(loom_.lifts, (std::vector<S>{{0, 0, 1, 1}, {1, 0, 0, 1}}));  // picks 3 and 4
  EXPECT_EQ(row(run.cell_frames.back(), 2), " PICK 4 OF 4, REPEAT 1");
}

// The loom asked for the next pick while J's question waited: that ask is
// taken first, so that the pick typed is the one the loom weaves next and
// not the one after it.
TEST_F(AtLoom, AnAskWhileJWaitsIsTakenBeforeTheJump) {
  AtLoomOptions o = options();
  o.loom.kind = loom::Kind::avl_cd2;
  o.loom.device = "/dev/ttyUSB0";
  loom_.at_poll[2] = {want_pick()};  // the first poll after the question
  ScriptRun run = weave(twill(), {key('J'), "3", key('Q')}, o);
  using S = std::vector<bool>;
  ASSERT_FALSE(loom_.lifts.empty());
  EXPECT_EQ(loom_.lifts.back(), (S{0, 0, 1, 1}));  // pick 3
  EXPECT_EQ(row(run.cell_frames.back(), 2), " PICK 3 OF 4, REPEAT 1");
}

// The keys screen does not stop the loom: its asks are taken while the
// keys are read, and the weaving screen comes back at the pick woven.
TEST_F(AtLoom, TheLoomWeavesOnWhileTheKeysAreShown) {
  AtLoomOptions o = options();
  o.loom.kind = loom::Kind::avl_cd2;
  o.loom.device = "/dev/ttyUSB0";
  loom_.at_poll[2] = {want_pick()};
  ScriptRun run = weave(twill(), {key('H'), no_key(), key('x'), key('Q')}, o);
  using S = std::vector<bool>;
  EXPECT_EQ(loom_.lifts, (std::vector<S>{{1, 1, 0, 0}, {0, 1, 1, 0}}));  // picks 1 and 2
  EXPECT_EQ(row(run.cell_frames.back(), 2), " PICK 2 OF 4, REPEAT 1");
}

TEST_F(AtLoom, NothingIsUnwovenBeforePickOne) {
  ScriptRun run = weave(twill(), {key('U'), key(' '), key(Key::backspace), key('Q')});
  ASSERT_GE(run.cell_frames.size(), 4u);
  EXPECT_EQ(row(run.cell_frames[2], 2), " PICK 1 OF 4, REPEAT 1");
  EXPECT_EQ(row(run.cell_frames[2], 25).substr(0, 31), " NOTHING IS WOVEN BEFORE PICK 1");
  EXPECT_EQ(row(run.cell_frames[3], 25).substr(0, 31), " NOTHING IS WOVEN BEFORE PICK 1");
}

TEST_F(AtLoom, TheLoomAsksForPicksAndTellsItsFaults) {
  AtLoomOptions o = options();
  o.loom.kind = loom::Kind::avl_cd2;
  o.loom.device = "/dev/ttyUSB0";
  loom_.at_poll[1] = {want_pick()};
  loom_.at_poll[2] = {{loom::Event::junk, "", 7}, want_pick()};
  loom_.status_from[3] = "THE LOOM IS NOT ANSWERING ON /dev/ttyUSB0: NO SUCH DEVICE";
  loom_.status_from[4] =
      "THE LOOM IS NOT ANSWERING ON /dev/serial/by-id/usb-loom-if00: NO SUCH DEVICE";
  loom_.status_from[5] = "";
  loom_.at_poll[4] = {{loom::Event::error, "solenoid fault"}};
  loom_.at_poll[6] = {event(loom::Event::error_cleared), event(loom::Event::unweave_direction)};
  loom_.at_poll[7] = {want_pick()};
  ScriptRun run = weave(
      twill(), {no_key(), no_key(), no_key(), no_key(), no_key(), no_key(), no_key(), key('Q')}, o);
  std::vector<std::string> rows;
  for (const CellScreen& c : run.cell_frames) rows.push_back(row(c, 25));
  ASSERT_GE(run.cell_frames.size(), 7u);
  EXPECT_EQ(row(run.cell_frames[1], 2), " PICK 2 OF 4, REPEAT 1");
  EXPECT_EQ(row(run.cell_frames[2], 2), " PICK 3 OF 4, REPEAT 1");
  EXPECT_NE(row(run.cell_frames[2], 25)
                .find(" 7 STRAY BYTES PASSED OVER; AVL COMPU-DOBBY II/III ON /dev/ttyUSB0"),
            std::string::npos);
  EXPECT_EQ(row(run.cell_frames[3], 25)
                .find(" THE LOOM IS NOT ANSWERING ON /dev/ttyUSB0: NO SUCH DEVICE"),
            0u);
  EXPECT_EQ(run.cell_frames[3].at(24, 1).bg, (Rgb{170, 0, 0}));
  // A fault too long for the keys' hint beside it is shown whole.
  EXPECT_EQ(row(run.cell_frames[4], 25),
            " THE LOOM IS NOT ANSWERING ON /dev/serial/by-id/usb-loom-if00: NO SUCH DEVICE");
  EXPECT_NE(rows[5].find("THE LOOM SAYS: SOLENOID FAULT"), std::string::npos) << rows[5];
  EXPECT_EQ(row(run.cell_frames.back(), 2),
            " PICK 2 OF 4, REPEAT 1");  // unweaving on the loom's word
  // Every pick's lift went to the loom: pick 1 at the start, then 2, 3, 2.
  using S = std::vector<bool>;
  std::vector<S> expected = {{1, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}, {0, 1, 1, 0}};
  EXPECT_EQ(loom_.lifts, expected);
}

TEST_F(AtLoom, ThreadingEndByEndOrInGroups) {
  AtLoomOptions o = options();
  o.loom.kind = loom::Kind::seguin;
  o.loom.device = "/dev/ttyUSB0";
  draft::Draft d = make(4, 0, {1, 2, 3, 4, 3, 2, 1, 2}, {}, {}, {1});
  ScriptRun run =
      weave(d, {key('G'), "3", "R", key(' '), key(' '), key(' '), key('G'), key('Q')}, o);
  std::vector<std::string> shown;
  for (const CellScreen& c : run.cell_frames) shown.push_back(row(c, 2));
  auto first_group = std::find(shown.begin(), shown.end(), " ENDS 8 TO 6 OF 8, FROM THE RIGHT");
  ASSERT_NE(first_group, shown.end());
  // The threading across the loom, end 1 at the left, the group marked.
  const CellScreen& group = run.cell_frames[static_cast<std::size_t>(first_group - shown.begin())];
  EXPECT_EQ(row(group, 16), " THE THREADING ACROSS THE LOOM");
  EXPECT_EQ(row(group, 17), "           v v v");
  EXPECT_EQ(row(group, 18), " 1 2 3 4 3 2 1 2");
  EXPECT_EQ(group.at(17, 11).bg, (Rgb{255, 255, 85}));
  EXPECT_EQ(group.at(17, 9).bg, (Rgb{0, 0, 0}));
  EXPECT_NE(std::find(shown.begin(), shown.end(), " ENDS 5 TO 3 OF 8, FROM THE RIGHT"),
            shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), " ENDS 2 TO 1 OF 8, FROM THE RIGHT"),
            shown.end());
  // On a dobby each group's harnesses are lifted, then the pick's again.
  using S = std::vector<bool>;
  ASSERT_GE(loom_.lifts.size(), 4u);
  EXPECT_EQ(loom_.lifts[1], (S{1, 1, 0, 0}));  // ends 8, 7, 6 on harnesses 2, 1, 2
  EXPECT_EQ(loom_.lifts[2], (S{0, 0, 1, 1}));  // ends 5, 4, 3 on 3, 4, 3
  EXPECT_EQ(loom_.lifts.back(), (S{1, 0, 0, 0}));
  // The threading place is kept with the rest.
  ScriptRun again = weave(d, {key('G'), "", "", key('Q')}, o);
  shown.clear();
  for (const CellScreen& c : again.cell_frames) shown.push_back(row(c, 2));
  EXPECT_NE(std::find(shown.begin(), shown.end(), " ENDS 2 TO 1 OF 8, FROM THE RIGHT"),
            shown.end());
}

TEST_F(AtLoom, TheThreadingsQuestionsTellABadAnswer) {
  struct Case {
    std::string group, side, said;
  } cases[] = {
      {"0", "", " PLEASE TYPE A WHOLE NUMBER FROM 1 TO 64"},
      {"X", "", " PLEASE TYPE A WHOLE NUMBER FROM 1 TO 64"},
      {"2", "UP", " PLEASE TYPE R OR L"},
  };
  for (const Case& c : cases) {
    Script keys = {key('G'), c.group};
    if (c.group == "2") keys.push_back(c.side);
    keys.push_back(key('Q'));
    ScriptRun run = weave(twill(), keys);
    ASSERT_FALSE(run.cell_frames.empty());
    const CellScreen& after = run.cell_frames.back();
    EXPECT_EQ(row(after, 1).substr(0, 21), " AT THE LOOM: FIXTURE") << c.group << c.side;
    EXPECT_EQ(row(after, 25).substr(0, c.said.size()), c.said) << c.group << c.side;
  }
}

// A threading place read back that this draft cannot have (a database
// written elsewhere) is brought within the draft's ends.
TEST_F(AtLoom, AKeptThreadingPlaceIsKeptWithinTheEnds) {
  auto opened = open_place_book(path("state/volan/places.db"));
  ASSERT_EQ(opened.index(), 0u);
  auto& book = std::get<0>(opened);
  ASSERT_FALSE(book->keep(draft_key(twill()), {Place{}, {1000, false, 1000000}, january_2}));
  ScriptRun run = weave(twill(), {key('G'), "", "", key('Q'), key('Q')});
  std::vector<std::string> shown = places(run);
  EXPECT_NE(std::find(shown.begin(), shown.end(), " ENDS 1 TO 4 OF 4, FROM THE LEFT"), shown.end())
      << ::testing::PrintToString(shown);
}

// At the threading, the last row tells its own keys, never the weaving's.
TEST_F(AtLoom, TheThreadingSaysItsKeys) {
  ScriptRun run = weave(twill(), {key('G'), "", "", key('Q'), key('Q')});
  const CellScreen* threading = nullptr;
  for (const CellScreen& c : run.cell_frames)
    if (row(c, 1).find("THREADING: FIXTURE") != std::string::npos) threading = &c;
  ASSERT_NE(threading, nullptr);
  std::string last = row(*threading, 25);
  EXPECT_EQ(last.find("NEXT PICK"), std::string::npos) << last;
  EXPECT_EQ(last.substr(last.size() - 38), "SPACE: ON  BACKSPACE: BACK  G: WEAVING") << last;
}

TEST_F(AtLoom, LSavesTheLoomAsked) {
  ScriptRun run =
      weave(twill(), {key('L'), "toika", "/dev/serial/by-id/usb-loom", "16", "y", "", key('Q')});
  std::string conf = test_support::read_file(path("config/volan/loom.conf"));
  auto parsed = loom::parse_config(conf);
  ASSERT_EQ(parsed.index(), 0u) << conf;
  loom::Config c = std::get<0>(parsed);
  EXPECT_EQ(c.kind, loom::Kind::toika);
  EXPECT_EQ(c.device, "/dev/serial/by-id/usb-loom");
  EXPECT_EQ(c.harnesses, 16);
  EXPECT_TRUE(c.negative);
  EXPECT_FALSE(c.end1_right);
  EXPECT_NE(conf.find("loom toika"), std::string::npos);
  // The loom asked for is driven from then on.
  EXPECT_FALSE(loom_.lifts.empty());
  EXPECT_EQ(row(run.cell_frames.back(), 25).substr(0, 21), " THE LOOM IS SAVED IN");
}

TEST_F(AtLoom, LUnderTheWebServerOnlySaysWhereTheLoomIsSet) {
  AtLoomOptions o = options();
  o.config_file.clear();
  ScriptRun run = weave(twill(), {key('L'), key('Q')}, o);
  EXPECT_EQ(row(run.cell_frames[1], 25).substr(0, 40), " THE LOOM IS SET UP WHERE VOLAN-WEB RUNS");
}

TEST_F(AtLoom, OnePageAtATimeHoldsTheLoom) {
  AtLoomOptions o = options();
  o.loom.kind = loom::Kind::seguin;
  o.loom.device = "/dev/ttyUSB0";
  o.lock_file = path("loom.lock");
  int other = ::open(o.lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);  // another page's weaving screen
  ScriptRun run = weave(twill(), {no_key(), key(' '), key('Q')}, o);
  EXPECT_EQ(row(run.cell_frames[0], 25).find(" THE LOOM IS IN USE BY ANOTHER PAGE"), 0u);
  // A key without a command: its answer above the fault, which stays.
  ScriptRun keyed = weave(twill(), {key('x'), key('Q')}, o);
  EXPECT_EQ(row(keyed.cell_frames[1], 24), " H OR F1 SHOWS THE KEYS");
  EXPECT_EQ(row(keyed.cell_frames[1], 25).find(" THE LOOM IS IN USE BY ANOTHER PAGE"), 0u);
  EXPECT_EQ(row(run.cell_frames[2], 2), " PICK 2 OF 4, REPEAT 1");  // the keys still weave
  EXPECT_TRUE(loom_.lifts.empty());
  ::close(other);  // let go: the next screen takes the loom
  run = weave(twill(), {key('Q')}, o);
  EXPECT_EQ(row(run.cell_frames[0], 25).find(" SEGUIN ON /dev/ttyUSB0"), 0u);
  EXPECT_FALSE(loom_.lifts.empty());
}

TEST(AtLoomOptions, UnderTheWebServerOnlyItsLoom) {
  std::string dir = ::testing::TempDir() + "volan-loom-env-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::filesystem::create_directories(dir + "/config/volan");
  test_support::write_file(dir + "/config/volan/loom.conf", "loom seguin\ndevice /dev/ttyS1\n");
  test_support::write_file(dir + "/server.conf", "loom toika\ndevice /dev/ttyUSB7\n");
  setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);

  AtLoomOptions own = options_from_environment();
  EXPECT_EQ(own.loom.kind, loom::Kind::seguin);
  EXPECT_EQ(own.config_file, dir + "/config/volan/loom.conf");
  EXPECT_EQ(own.place_book, dir + "/state/volan/places.db");
  EXPECT_EQ(own.lock_file, "");

  setenv("VOLAN_WEB", "3", 1);
  AtLoomOptions page = options_from_environment();
  EXPECT_EQ(page.loom.kind, loom::Kind::none);  // the user's loom.conf is not the server's word
  EXPECT_EQ(page.config_file, "");              // and L writes none

  setenv("VOLAN_LOOM_CONFIG", (dir + "/server.conf").c_str(), 1);
  setenv("VOLAN_LOOM_LOCK", (dir + "/loom.lock").c_str(), 1);
  AtLoomOptions served = options_from_environment();
  EXPECT_EQ(served.loom.kind, loom::Kind::toika);
  EXPECT_EQ(served.loom.device, "/dev/ttyUSB7");
  EXPECT_EQ(served.config_file, "");
  EXPECT_EQ(served.lock_file, dir + "/loom.lock");

  for (const char* v : {"VOLAN_WEB", "VOLAN_LOOM_CONFIG", "VOLAN_LOOM_LOCK"}) unsetenv(v);
  std::filesystem::remove_all(dir);
}

TEST(LoomConfig, ReadAndItsRefusals) {
  std::string dir = ::testing::TempDir() + "volan-loom-conf-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  EXPECT_EQ(read_loom_config(dir + "/missing.conf").config.kind, loom::Kind::none);
  EXPECT_EQ(read_loom_config(dir + "/missing.conf").refusal, "");
  test_support::write_file(dir + "/bad.conf", "loom avl\n");
  EXPECT_EQ(read_loom_config(dir + "/bad.conf").refusal.rfind("LOOM.CONF: LINE 1: ", 0), 0u)
      << read_loom_config(dir + "/bad.conf").refusal;
  EXPECT_EQ(read_loom_config(dir).refusal, "CANNOT READ " + dir + ": NOT A REGULAR FILE");
  EXPECT_EQ(loom_config_path("/c", "/h"), "/c/volan/loom.conf");
  EXPECT_EQ(loom_config_path("c", "/h"), "/h/.config/volan/loom.conf");
  EXPECT_EQ(loom_config_path(nullptr, nullptr), "");
  std::filesystem::remove_all(dir);
}

TEST_F(AtLoom, ALargeWindowHasLargerDigitsAndAResizeRedraws) {
  ScriptRun run = run_keys([&](Console& con) { weave_at_loom(con, twill(), options()); },
                           {resize_to(160, 50), key('Q')});
  ASSERT_GE(run.cell_frames.size(), 2u);
  const CellScreen& large = run.cell_frames[1];
  EXPECT_EQ(large.columns(), 160);
  // Pick 1 ten rows high: its stem two columns wide from row 4 to row 13.
  for (int r = 4; r <= 13; ++r) EXPECT_EQ(large.at(r - 1, 5).ch, 219) << "row " << r;
  EXPECT_EQ(large.at(13, 5).ch, ' ');
  EXPECT_EQ(row(large, 50).substr(146), "H OR F1: KEYS");
  // Three times as large in the largest windows: the stem 15 rows high.
  ScriptRun largest = run_keys([&](Console& con) { weave_at_loom(con, twill(), options()); },
                               {resize_to(320, 120), key('Q')});
  const CellScreen& huge = largest.cell_frames.at(1);
  for (int r = 4; r <= 18; ++r) EXPECT_EQ(huge.at(r - 1, 7).ch, 219) << "row " << r;
  EXPECT_EQ(huge.at(18, 7).ch, ' ');
}

TEST_F(AtLoom, TheKeysScreen) {
  AtLoomOptions o = options();
  o.done = "DONE";
  ScriptRun run = weave(twill(), {function_key(1), key('x'), key('Q')}, o);
  const CellScreen& keys = run.cell_frames[1];
  EXPECT_EQ(row(keys, 3), "  SPACE RETURN PGDN DOWN     THE NEXT PICK");
  EXPECT_EQ(row(keys, 12), "  Q                          DONE");
  // A page shows the weaving's keys as buttons, and none once it is done.
  ASSERT_GE(run.offers.size(), 2u);
  std::vector<std::string> labels;
  for (const OfferedKey& k : run.offers.front()) labels.push_back(k.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"NEXT", "BACK", "UNWEAVE", "JUMP", "TABBY",
                                              "REPEAT ENDS", "THREADING", "KEYS", "DONE"}));
  EXPECT_EQ(run.offers.front()[1].key, key(Key::backspace));
  EXPECT_TRUE(run.offers.back().empty());
  EXPECT_EQ(row(run.cell_frames[2], 2), " PICK 1 OF 4, REPEAT 1");
}

}  // namespace
}  // namespace volan::weaving
