#include "editor/model.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "draft/wif.h"

namespace volan::editor {
namespace {

using draft::Draft;
using draft::Mask;
using draft::Rgb;

// Rose is the one colour here that the display list lacks, so it can reach the colour steps only
// through a draft. The order of the display list matters too: the colour test expects what is left
// of it in this order.
const Rgb black{0, 0, 0}, blue{0, 0, 170}, green{0, 170, 0}, white{255, 255, 255};
const Rgb red{170, 0, 0}, yellow{255, 255, 85}, rose{200, 100, 100};
const std::vector<Rgb> display = {black, blue, green, red, yellow, white};

// Harness or treadle n is bit n - 1, so on({1, 3}) is 1 + 4 = 5. Numbers must be 1 to 64: a 0
// would shift by -1, which is undefined, so callers turn 0 into an empty mask themselves.
Mask on(std::initializer_list<int> numbers) {  // harnesses or treadles from 1
  Mask m = 0;
  for (int n : numbers) m |= Mask{1} << (n - 1);
  return m;
}

// Threads on the harnesses given (0: unthreaded), picks on the treadles
// given, tie-up per treadle.
Draft make(int harnesses, int treadles, std::vector<int> threading,
           std::vector<std::vector<int>> tieup, std::vector<int> treadling) {
  // Each pick gets at most one treadle here; tests that need several pressed together, or a
  // liftplan, write the pick masks afterwards. Colours and spacings stay empty, which the test of
  // default colours relies on.
  Draft d;
  d.title = "FIXTURE";
  d.harnesses = harnesses;
  d.treadles = treadles;
  // Zero has to be caught before on(), which cannot take it.
  for (int h : threading) d.threading.push_back(h ? on({h}) : 0);
  for (auto& ties : tieup) {
    Mask m = 0;
    for (int h : ties) m |= on({h});
    d.tieup.push_back(m);
  }
  for (int t : treadling) d.picks.push_back(t ? on({t}) : 0);
  return d;
}

// A straight twill on four: threading 1 2 3 4, 2/2 tie-up, treadled 1 2 3 4.
Draft twill() { return make(4, 4, {1, 2, 3, 4}, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}, {1, 2, 3, 4}); }

// Harness numbers of each thread (0 unthreaded, the lowest when several).
std::vector<int> threading_of(const Draft& d) {
  // The lowest set bit gives the number: harnesses 2 and 4 are the mask 10, whose lowest bit is 1,
  // so the result is 2. An empty mask is tested first because countr_zero would give the full
  // width of the mask and so a false harness number.
  std::vector<int> out;
  for (Mask m : d.threading) out.push_back(m ? std::countr_zero(m) + 1 : 0);
  return out;
}
// The same reading for picks. A pick pressing treadles 1 and 3 shows as 1 here, so tests of
// treadles pressed together compare the masks instead.
std::vector<int> treadling_of(const Draft& d) {
  std::vector<int> out;
  for (Mask m : d.picks) out.push_back(m ? std::countr_zero(m) + 1 : 0);
  return out;
}

// Puts the cell of pick p and thread t at row t, column p, with rows as wide as the old pick
// count. With 3 picks and 5 threads, pick 2 and thread 4 (from 0) land at 4 * 3 + 2 = 14. The
// value is carried over as it is: warp on top stays warp on top.
std::vector<std::uint8_t> transposed(const draft::Drawdown& w) {
  std::vector<std::uint8_t> out(w.warp_up.size());
  for (int p = 0; p < w.picks; ++p)
    for (int t = 0; t < w.threads; ++t)
      out[static_cast<std::size_t>(t) * w.picks + p] = w.warp_on_top(p, t);
  return out;
}

// The cloth turned and seen from the same face: transposed, and where the
// warp was on top the weft is.
std::vector<std::uint8_t> turned_over(const draft::Drawdown& w) {
  std::vector<std::uint8_t> out = transposed(w);
  for (std::uint8_t& c : out) c = !c;
  return out;
}

TEST(EditorModel, TheCursorStartsOnThreadOneHarnessOneOfTheThreading) {
  Model m(twill(), display);
  EXPECT_EQ(m.cursor(), (Cursor{Grid::threading, 0, 0, 0, 0}));
  EXPECT_FALSE(m.modified());
  EXPECT_FALSE(m.can_undo());
}

// Arrows move as they point on the screen: harness 1 is the bottom row of
// the threading and the tie-up, pick 1 the top row of the treadling.
TEST(EditorModel, ArrowsMoveInScreenDirections) {
  // The grid repeats the one in `from` and serves only the failure message. The cursor's numbers
  // stand in the order thread, pick, harness, treadle.
  struct Case {
    Grid grid;
    Motion motion;
    Cursor from, to;
  };
  // Most cases start with 1 in all four numbers, so a motion that changes the wrong one shows. The
  // others stand at an edge: down from harness 0, left from thread 0 and right from thread 3, the
  // last of four, must stay put. Up in the warp colours and left in the weft colours have no
  // second direction to move in.
  const Case cases[] = {
      {Grid::threading, Motion::up, {Grid::threading, 1, 1, 1, 1}, {Grid::threading, 1, 1, 2, 1}},
      {Grid::threading, Motion::down, {Grid::threading, 1, 1, 1, 1}, {Grid::threading, 1, 1, 0, 1}},
      {Grid::threading,
       Motion::right,
       {Grid::threading, 1, 1, 1, 1},
       {Grid::threading, 2, 1, 1, 1}},
      {Grid::threading, Motion::down, {Grid::threading, 1, 1, 0, 1}, {Grid::threading, 1, 1, 0, 1}},
      {Grid::threading, Motion::left, {Grid::threading, 0, 1, 1, 1}, {Grid::threading, 0, 1, 1, 1}},
      {Grid::threading,
       Motion::right,
       {Grid::threading, 3, 1, 1, 1},
       {Grid::threading, 3, 1, 1, 1}},
      {Grid::tieup, Motion::up, {Grid::tieup, 1, 1, 1, 1}, {Grid::tieup, 1, 1, 2, 1}},
      {Grid::tieup, Motion::left, {Grid::tieup, 1, 1, 1, 1}, {Grid::tieup, 1, 1, 1, 0}},
      {Grid::treadling, Motion::up, {Grid::treadling, 1, 1, 1, 1}, {Grid::treadling, 1, 0, 1, 1}},
      {Grid::treadling, Motion::down, {Grid::treadling, 1, 1, 1, 1}, {Grid::treadling, 1, 2, 1, 1}},
      {Grid::treadling,
       Motion::right,
       {Grid::treadling, 1, 1, 1, 1},
       {Grid::treadling, 1, 1, 1, 2}},
      {Grid::warp_colours,
       Motion::right,
       {Grid::warp_colours, 1, 1, 1, 1},
       {Grid::warp_colours, 2, 1, 1, 1}},
      {Grid::warp_colours,
       Motion::up,
       {Grid::warp_colours, 1, 1, 1, 1},
       {Grid::warp_colours, 1, 1, 1, 1}},
      {Grid::weft_colours,
       Motion::down,
       {Grid::weft_colours, 1, 1, 1, 1},
       {Grid::weft_colours, 1, 2, 1, 1}},
      {Grid::weft_colours,
       Motion::left,
       {Grid::weft_colours, 1, 1, 1, 1},
       {Grid::weft_colours, 1, 1, 1, 1}},
  };
  // A new model for each case keeps one case's cursor out of the next.
  for (const Case& c : cases) {
    Model m(twill(), display);
    m.apply(Place{c.from});
    m.apply(Move{c.motion});
    EXPECT_EQ(m.cursor(), c.to) << static_cast<int>(c.grid) << " " << static_cast<int>(c.motion);
  }
}

// Five grids, so the fifth Tab is back at the threading, and Shift-Tab from there must wrap to the
// last grid.
TEST(EditorModel, TabVisitsTheGridsInTurnAndShiftTabGoesBack) {
  Model m(twill(), display);
  std::vector<Grid> seen;
  for (int i = 0; i < 5; ++i) {
    m.apply(Move{Motion::next_grid});
    seen.push_back(m.cursor().grid);
  }
  EXPECT_EQ(seen, (std::vector<Grid>{Grid::tieup, Grid::treadling, Grid::warp_colours,
                                     Grid::weft_colours, Grid::threading}));
  m.apply(Move{Motion::previous_grid});
  EXPECT_EQ(m.cursor().grid, Grid::weft_colours);
}

// A page that overshoots stops at the end: 30 + 80 would be 110, but the last of 100 threads is
// 99. Paging back 30 then counts from 99 and gives 69.
TEST(EditorModel, PageKeysMoveByTheVisibleSizeAndHomeEndToTheEnds) {
  Draft d = make(4, 4, std::vector<int>(100, 1), {{1}, {2}, {3}, {4}}, std::vector<int>(50, 1));
  Model m(d, display);
  m.apply(Move{Motion::page_down, 30});
  EXPECT_EQ(m.cursor().thread, 30);
  m.apply(Move{Motion::page_down, 80});
  EXPECT_EQ(m.cursor().thread, 99);
  m.apply(Move{Motion::page_up, 30});
  EXPECT_EQ(m.cursor().thread, 69);
  m.apply(Move{Motion::home});
  EXPECT_EQ(m.cursor().thread, 0);
  // In the treadling the long axis is the picks, so End goes to pick 49 and must leave the thread
  // number alone.
  m.apply(Place{{Grid::treadling, 0, 0, 0, 0}});
  m.apply(Move{Motion::end});
  EXPECT_EQ(m.cursor().pick, 49);
  EXPECT_EQ(m.cursor().thread, 0);
  EXPECT_FALSE(m.can_undo());  // moves are not changes
}

TEST(EditorModel, SpaceInTheThreadingPutsTheThreadOnTheHarnessThenUnthreadsIt) {
  Model m(twill(), display);
  m.apply(Place{{Grid::threading, 1, 0, 3, 0}});  // thread 2, harness 4
  // Drops the damage gathered so far, so that the next reading holds what the toggle did and
  // nothing else.
  m.take_damage();
  EXPECT_EQ(m.apply(Toggle{}).kind, Outcome::changed);
  EXPECT_EQ(m.draft().threading[1], on({4}));
  Damage damage = m.take_damage();
  EXPECT_FALSE(damage.all);
  EXPECT_EQ(damage.threads, std::vector<int>{1});
  m.apply(Toggle{});
  EXPECT_EQ(m.draft().threading[1], Mask{0});
}

TEST(EditorModel, SpaceTogglesTiesTreadlesAndLifts) {
  Model m(twill(), display);
  m.apply(Place{{Grid::tieup, 0, 0, 3, 1}});  // treadle 2, harness 4
  m.apply(Toggle{});
  EXPECT_EQ(m.draft().tieup[1], on({2, 3, 4}));
  EXPECT_EQ(m.take_damage().tieup, on({2}));
  // One treadle to each pick: the pick's treadle moves; on it, it lets go.
  m.apply(Place{{Grid::treadling, 0, 2, 0, 0}});  // pick 3, treadle 1
  m.apply(Toggle{});
  EXPECT_EQ(m.draft().picks[2], on({1}));
  EXPECT_EQ(m.take_damage().picks, std::vector<int>{2});
  m.apply(Toggle{});
  EXPECT_EQ(m.draft().picks[2], Mask{0});
  m.apply(Toggle{});
  EXPECT_EQ(m.draft().picks[2], on({1}));
  // Several treadles to a pick somewhere: each press toggles its treadle.
  Draft several = twill();
  several.picks[0] = on({1, 3});
  Model s(several, display);
  s.apply(Place{{Grid::treadling, 0, 2, 0, 0}});  // pick 3 (treadle 3), treadle 1
  s.apply(Toggle{});
  EXPECT_EQ(s.draft().picks[2], on({1, 3}));
  s.apply(Toggle{});
  EXPECT_EQ(s.draft().picks[2], on({3}));

  Draft lift = twill();
  lift.treadles = 0;
  lift.tieup.clear();
  lift.picks = {on({1, 2}), on({2, 3}), on({3, 4}), on({4, 1})};
  Model l(lift, display);
  l.apply(Place{{Grid::treadling, 0, 0, 2, 0}});  // pick 1, harness 3
  l.apply(Move{Motion::right});
  EXPECT_EQ(l.cursor().harness, 3);
  l.apply(Toggle{});
  EXPECT_EQ(l.draft().picks[0], on({1, 2, 4}));
}

TEST(EditorModel, EveryStepUndoesAndRedoesBackToTheSameDraft) {
  Draft start = twill();
  start.warp_colours = {white, white, blue, blue};
  start.weft_colours = {blue, blue, blue, blue};
  Model m(start, display);
  // states[0] is the opening draft and states[i] the draft after the i-th change, so undoing
  // change i must give states[i - 1].
  std::vector<Draft> states{m.draft()};
  std::vector<Operation> ops = {Toggle{},     Move{Motion::up}, Toggle{},
                                Insert{},     StepColour{1},    Move{Motion::next_grid},
                                Toggle{},     Turn{},           SetHarnesses{3},
                                ToLiftplan{}, ToTreadles{},     Delete{}};
  // Operations that did not change the draft are left out, since Undo has no step for them.
  for (const Operation& op : ops)
    if (m.apply(op).kind == Outcome::changed) states.push_back(m.draft());
  // Guards against a hollow pass: of the ten operations that are not moves, at least eight must
  // have changed the draft, or the loops below would check too little.
  ASSERT_GE(states.size(), 9u);
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    EXPECT_EQ(m.apply(Undo{}).kind, Outcome::changed);
    EXPECT_EQ(m.draft(), states[i - 1]) << "undoing step " << i;
  }
  EXPECT_EQ(m.apply(Undo{}).kind, Outcome::nothing);
  EXPECT_FALSE(m.modified());
  for (std::size_t i = 1; i < states.size(); ++i) {
    m.apply(Redo{});
    EXPECT_EQ(m.draft(), states[i]) << "redoing step " << i;
  }
  EXPECT_TRUE(m.modified());
}

// 250 steps fit in a history that keeps at least 256, so every one must come back. Each round
// changes the draft, because Space either moves the thread to the cursor's harness or unthreads
// it.
TEST(EditorModel, TheHistoryKeepsTwoHundredStepsAndANewChangeForgetsRedo) {
  Model m(twill(), display);
  for (int i = 0; i < 250; ++i) {
    m.apply(Place{{Grid::threading, i % 4, 0, i % 3, 0}});
    m.apply(Toggle{});
  }
  Draft after = m.draft();
  int undone = 0;
  while (m.apply(Undo{}).kind == Outcome::changed) ++undone;
  EXPECT_GE(undone, 200);
  EXPECT_EQ(undone, 250);  // within the history's length: back to the start
  EXPECT_EQ(m.draft(), twill());
  // Two steps redone leave 248 still waiting, so the toggle in the tie-up has something to forget.
  m.apply(Redo{});
  m.apply(Redo{});
  m.apply(Place{{Grid::tieup, 0, 0, 0, 0}});
  m.apply(Toggle{});
  EXPECT_FALSE(m.can_redo());
  EXPECT_EQ(m.apply(Redo{}).kind, Outcome::nothing);
}

// Whatever the edits (cells, colours, the title, the whole draft, undone
// and redone, made again by hand), the draft counts as modified exactly
// when it differs from the one last saved.
TEST(EditorModel, ModifiedExactlyWhenTheDraftDiffersFromTheSavedOne) {
  Model m(twill(), display);
  Draft saved = m.draft();
  std::mt19937 random(9);
  const std::vector<Operation> ops = {Toggle{},
                                      Toggle{},
                                      Undo{},
                                      Redo{},
                                      StepColour{1},
                                      StepColour{-1},
                                      SetTitle{"TWILL"},
                                      SetTitle{""},
                                      SetColour{{1, 2, 3}},
                                      Reverse{},
                                      SetHarnesses{5},
                                      SetHarnesses{4}};
  for (int step = 0; step < 600; ++step) {
    Grid grids[] = {Grid::threading, Grid::tieup, Grid::treadling, Grid::warp_colours,
                    Grid::weft_colours};
    m.apply(
        Place{{grids[random() % 5], static_cast<int>(random() % 3), static_cast<int>(random() % 3),
               static_cast<int>(random() % 2), static_cast<int>(random() % 2)}});
    m.apply(ops[random() % ops.size()]);
    if (random() % 40 == 0) {
      m.mark_saved();
      saved = m.draft();
    }
    ASSERT_EQ(m.modified(), !(m.draft() == saved)) << "step " << step;
  }
}

// What counts is the saved point in the history, not the number of changes: undoing past it is a
// modification, and redoing up to it is not.
TEST(EditorModel, ModifiedCountsFromTheLastSave) {
  Model m(twill(), display);
  m.apply(Toggle{});
  EXPECT_TRUE(m.modified());
  m.mark_saved();
  EXPECT_FALSE(m.modified());
  m.apply(Undo{});
  EXPECT_TRUE(m.modified());
  m.apply(Redo{});
  EXPECT_FALSE(m.modified());
}

// A draft whose threads and picks each carry their own colour and spacing,
// so that a thread moved without them shows.
Draft dressed() {
  // Threads 1 and 5 share harness 1, so the threading alone cannot tell them apart; the spacings 1
  // to 5 can. The notes and the private section are there to show that an edit carries them along.
  Draft d = make(4, 4, {1, 2, 3, 4, 1}, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}, {1, 2, 3});
  d.warp_colours = {black, blue, green, red, yellow};
  d.warp_spacing = {1, 2, 3, 4, 5};
  d.weft_colours = {red, green, blue};
  d.notes = {"KEPT AS IT CAME"};
  d.other_sections = {{"PRIVATE", {"a=1"}}};
  return d;
}

TEST(EditorModel, InsertCopiesTheThreadUnderTheCursorAndDeleteRemovesIt) {
  Model m(dressed(), display);
  m.apply(Place{{Grid::threading, 2, 0, 0, 0}});
  m.apply(Insert{});
  EXPECT_EQ(threading_of(m.draft()), (std::vector<int>{1, 2, 3, 3, 4, 1}));
  EXPECT_EQ(m.draft().warp_colours, (std::vector<Rgb>{black, blue, green, green, red, yellow}));
  EXPECT_EQ(m.draft().warp_spacing, (std::vector<double>{1, 2, 3, 3, 4, 5}));
  EXPECT_EQ(m.draft().notes, dressed().notes);
  EXPECT_EQ(m.cursor().thread, 2);
  EXPECT_TRUE(m.take_damage().all);
  // The cursor now stands on the second of the two 3s. The first Delete takes it, the 4 slides
  // into its place, and the second Delete takes that, leaving spacings 1, 2, 3 and 5.
  m.apply(Move{Motion::right});
  m.apply(Delete{});
  m.apply(Delete{});
  EXPECT_EQ(threading_of(m.draft()), (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(m.draft().warp_spacing, (std::vector<double>{1, 2, 3, 5}));

  // Inserting from a colour grid copies the whole pick, treadling included, not just its colour.
  m.apply(Place{{Grid::weft_colours, 0, 1, 0, 0}});
  m.apply(Insert{});
  EXPECT_EQ(m.draft().weft_colours, (std::vector<Rgb>{red, green, green, blue}));
  EXPECT_EQ(treadling_of(m.draft()), (std::vector<int>{1, 2, 2, 3}));

  m.apply(Move{Motion::next_grid});  // the tie-up has no threads to insert
  m.apply(Move{Motion::next_grid});
  ASSERT_EQ(m.cursor().grid, Grid::tieup);
  EXPECT_EQ(m.apply(Insert{}).kind, Outcome::refused);
}

// Both ends of the permitted size. The single thread must survive the refusal, and the full draft
// already holds max_threads, so even one copy is too many.
TEST(EditorModel, TheLastThreadIsNotDeletedAndTheLimitIsNotPassed) {
  Model one(make(4, 4, {2}, {{1}, {2}, {3}, {4}}, {1}), display);
  EXPECT_EQ(one.apply(Delete{}).kind, Outcome::refused);
  EXPECT_EQ(one.draft().threads(), 1);

  Model full(make(4, 4, std::vector<int>(draft::max_threads, 1), {{1}, {2}, {3}, {4}}, {1}),
             display);
  Outcome out = full.apply(Insert{});
  EXPECT_EQ(out.kind, Outcome::refused);
  EXPECT_EQ(out.message, "A DRAFT HAS AT MOST 10000 THREADS");
}

TEST(EditorModel, AMarkedRangeIsRepeatedMirroredAndReversed) {
  struct Case {
    const char* name;
    Operation op;
    std::vector<int> threading;
    std::vector<double> spacing;
  };
  // Threads 2 to 4 of 1 2 3 4 1 marked (M on thread 4, the cursor on 2).
  const Case cases[] = {
      {"repeat 3", Repeat{3}, {1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 1}, {1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 5}},
      {"repeat 1", Repeat{1}, {1, 2, 3, 4, 1}, {1, 2, 3, 4, 5}},
      {"mirror", Mirror{}, {1, 2, 3, 4, 3, 2, 1}, {1, 2, 3, 4, 3, 2, 5}},
      {"reverse", Reverse{}, {1, 4, 3, 2, 1}, {1, 4, 3, 2, 5}},
  };
  // The mark is set at thread 3 and the cursor then goes left to 1, so the range has to put its
  // ends in order. Repeating three times adds two copies of three threads, 5 + 6 = 11. Mirroring
  // adds two, the turning thread not being doubled. The 1 that ends the mirrored threading is the
  // old fifth thread, as its spacing of 5 shows.
  for (const Case& c : cases) {
    Model m(dressed(), display);
    m.apply(Place{{Grid::threading, 3, 0, 0, 0}});
    m.apply(SetMark{});
    m.apply(Move{Motion::left});
    m.apply(Move{Motion::left});
    ASSERT_EQ(m.range(), (Range{Axis::threads, 1, 3}));
    m.apply(c.op);
    EXPECT_EQ(threading_of(m.draft()), c.threading) << c.name;
    EXPECT_EQ(m.draft().warp_spacing, c.spacing) << c.name;
    EXPECT_EQ(m.draft().warp_colours.size(), c.threading.size()) << c.name;
  }
}

TEST(EditorModel, RangesNeedAMarkOnTheCursorsAxis) {
  Model m(dressed(), display);
  Outcome out = m.apply(Mirror{});
  EXPECT_EQ(out.kind, Outcome::refused);
  EXPECT_EQ(out.message, "MARK ONE END OF THE RANGE WITH M");
  m.apply(SetMark{});
  m.apply(Place{{Grid::treadling, 0, 2, 0, 0}});
  EXPECT_FALSE(m.range());  // the mark is on the threads
  // Replaces the mark on the threads with one on pick 2; two steps up then make the range all
  // three picks, and their colours must be reversed with them.
  m.apply(SetMark{});
  m.apply(Move{Motion::up});
  m.apply(Move{Motion::up});
  m.apply(Reverse{});
  EXPECT_EQ(treadling_of(m.draft()), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(m.draft().weft_colours, (std::vector<Rgb>{blue, green, red}));
  // The range is all five threads, so 2001 copies would make 10,005 and 2000 make exactly 10,000,
  // which is still allowed. The second call also shows that the refusal left the draft and the
  // mark usable.
  Model big(dressed(), display);
  big.apply(SetMark{});
  big.apply(Move{Motion::end});
  EXPECT_EQ(big.apply(Repeat{2001}).kind, Outcome::refused);  // 10,005 threads
  EXPECT_EQ(big.apply(Repeat{2000}).kind, Outcome::changed);
  EXPECT_EQ(big.draft().threads(), 10000);
}

TEST(EditorModel, TreadlingAsDrawnInFollowsTheThreading) {
  // Treadle 3 has no ties: it gets a straight tie to harness 3.
  Draft d = make(4, 4, {1, 2, 3, 4, 3, 0, 1}, {{1, 2}, {2, 3}, {}, {4, 1}}, {1, 1});
  // Two picks become seven, so the colours must grow with them while pick 2 keeps its green. The
  // unthreaded sixth thread gives a pick that presses nothing.
  d.weft_colours = {red, green};
  Model m(d, display);
  m.apply(TreadleAsDrawnIn{});
  EXPECT_EQ(treadling_of(m.draft()), (std::vector<int>{1, 2, 3, 4, 3, 0, 1}));
  EXPECT_EQ(m.draft().tieup, (std::vector<Mask>{on({1, 2}), on({2, 3}), on({3}), on({4, 1})}));
  EXPECT_EQ(m.draft().weft_colours.size(), 7u);
  EXPECT_EQ(m.draft().weft_colours[1], green);

  // With no tie-up at all it is the straight one, and the treadles enough.
  Draft bare = make(6, 2, {1, 2, 3, 4, 5, 6}, {{}, {}}, {});
  Model b(bare, display);
  b.apply(TreadleAsDrawnIn{});
  EXPECT_EQ(b.draft().treadles, 6);
  for (int t = 0; t < 6; ++t) EXPECT_EQ(b.draft().tieup[t], on({t + 1}));
  // Straight threading, straight ties and treadling as drawn in raise just thread p on pick p, so
  // the cloth is a single diagonal.
  draft::Drawdown w = draft::weave(b.draft());
  for (int p = 0; p < 6; ++p)
    for (int t = 0; t < 6; ++t) EXPECT_EQ(w.warp_on_top(p, t), p == t);
}

TEST(EditorModel, TurningExchangesThreadingAndTreadlingAndKeepsTheFace) {
  Draft d = make(3, 4, {1, 2, 3, 2, 1}, {{1}, {1, 2}, {3}, {2, 3}}, {4, 2, 1});
  d.warp_colours = {black, blue, green, red, yellow};
  d.weft_colours = {white, white, rose};
  d.warp_spacing = {1, 2, 3, 4, 5};
  d.other_entries = {{"WEAVING", {"Loom=jack"}}, {"WARP", {"Symbol=#"}}};
  Model m(d, display);
  m.apply(Place{{Grid::threading, 4, 0, 2, 0}});
  m.apply(Turn{});
  const Draft& t = m.draft();
  // The warp's symbol is the weft's now.
  EXPECT_EQ(t.other_entries,
            (std::vector<draft::OtherSection>{{"WEAVING", {"Loom=jack"}}, {"WEFT", {"Symbol=#"}}}));
  EXPECT_EQ(t.harnesses, 4);
  EXPECT_EQ(t.treadles, 3);
  EXPECT_EQ(treadling_of(t), (std::vector<int>{1, 2, 3, 2, 1}));
  // Treadle 1 (harness 1 before) tied to what did not lift harness 1 before:
  // treadles 3 and 4; treadle 2 to 1 and 3; treadle 3 to 1 and 2.
  EXPECT_EQ(t.tieup, (std::vector<Mask>{on({3, 4}), on({1, 3}), on({1, 2})}));
  EXPECT_EQ(t.weft_colours, d.warp_colours);
  EXPECT_EQ(t.warp_colours, d.weft_colours);
  EXPECT_EQ(t.weft_spacing, d.warp_spacing);
  EXPECT_TRUE(t.warp_spacing.empty());
  EXPECT_EQ(turned_over(draft::weave(d)), draft::weave(t).warp_up);
  EXPECT_EQ(m.cursor(), (Cursor{Grid::treadling, 0, 4, 0, 2}));
  m.apply(Turn{});
  EXPECT_EQ(m.draft(), d);
}

// A point twill on four harnesses, 24 threads and 24 picks: turned, each of
// its 576 crossings has the other thread on top; turned again, as it was.
TEST(EditorModel, APointTwillTurnedIsTheSameFaceCrossingByCrossing) {
  std::vector<int> point;
  for (int i = 0; i < 24; ++i) point.push_back(std::vector<int>{1, 2, 3, 4, 3, 2}[i % 6]);
  Draft d = make(4, 4, point, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}, point);
  d.warp_colours.assign(24, red);
  d.weft_colours.assign(24, black);
  for (bool rising : {true, false}) {
    d.rising_shed = rising;
    Draft t = turned(d);
    std::vector<std::uint8_t> before = draft::weave(d).warp_up, after = draft::weave(t).warp_up;
    EXPECT_EQ(after, turned_over(draft::weave(d))) << rising;
    int alike = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
      alike += after[i] == transposed(draft::weave(d))[i];
    EXPECT_EQ(alike, 0);
    EXPECT_EQ(before.size(), 576u);
    EXPECT_EQ(turned(t), d);
  }
}

// A new draft, and one without colours of its own: turned, the warp is the
// blue the weft was, as for a draft whose file gave those colours.
TEST(EditorModel, ANewDraftTurnedExchangesItsColoursToo) {
  Draft t = turned(new_draft(3, 2, 2, 2));
  EXPECT_EQ(t.warp_colours, std::vector<draft::Rgb>(2, draft::default_weft_colour));
  EXPECT_EQ(t.weft_colours, std::vector<draft::Rgb>(3, draft::default_warp_colour));
  EXPECT_EQ(turned(turned(t)), t);
  Draft bare = make(2, 2, {1, 2, 1}, {{1}, {2}}, {1, 2});
  EXPECT_EQ(turned(bare).warp_colours, t.warp_colours);
}

TEST(EditorModel, ATurnedLiftplanIsTheSameFaceAndTurnsBack) {
  Draft d = make(4, 0, {1, 2, 3, 4, 4}, {}, {});
  d.picks = {on({1, 2}), on({3}), on({2, 4})};
  d.warp_colours.assign(5, yellow);
  d.weft_colours.assign(3, blue);
  Model m(d, display);
  m.apply(Turn{});
  // Each new thread on the harnesses its pick left down; each new pick
  // listing the harnesses its thread is not on, which sink.
  EXPECT_EQ(m.draft().threading, (std::vector<Mask>{on({3, 4}), on({1, 2, 4}), on({1, 3})}));
  EXPECT_EQ(m.draft().picks, (std::vector<Mask>{on({2, 3, 4}), on({1, 3, 4}), on({1, 2, 4}),
                                                on({1, 2, 3}), on({1, 2, 3})}));
  EXPECT_FALSE(m.draft().rising_shed);
  EXPECT_EQ(m.draft().harnesses, 4);
  EXPECT_TRUE(m.draft().liftplan());
  EXPECT_EQ(turned_over(draft::weave(d)), draft::weave(m.draft()).warp_up);
  m.apply(Turn{});
  EXPECT_EQ(m.draft(), d);
}

// The mark of changes not saved follows the draft, not the history: 300
// changes, every step the history keeps undone, and the draft still
// differs; saved there, undone and redone back to it, it is saved.
TEST(EditorModel, NotSavedFollowsTheDraftNotTheHistory) {
  Model m(twill(), display);
  for (int i = 0; i < 300; ++i) {
    m.apply(Place{{Grid::threading, i % 8, 0, i % 4, 0}});
    m.apply(Toggle{});
  }
  while (m.can_undo()) m.apply(Undo{});
  EXPECT_NE(m.draft(), twill());
  EXPECT_TRUE(m.modified());
  m.mark_saved();
  EXPECT_FALSE(m.modified());
  m.apply(Redo{});
  EXPECT_TRUE(m.modified());
  m.apply(Undo{});
  EXPECT_FALSE(m.modified());
  m.mark_unsaved();
  EXPECT_TRUE(m.modified());
}

// Undo tells the view which cells it put back, as the change did.
TEST(EditorModel, UndoMarksTheCellsItPutsBack) {
  Model m(twill(), display);
  m.apply(Place{{Grid::treadling, 0, 3, 0, 1}});
  m.apply(Toggle{});
  m.apply(Move{Motion::next_grid});
  // Clears the damage of the toggle and of the moves, so what follows comes from Undo alone.
  m.take_damage();
  m.apply(Undo{});
  Damage damage = m.take_damage();
  EXPECT_EQ(damage.picks, std::vector<int>{3});
  EXPECT_TRUE(damage.cursor);
  EXPECT_FALSE(damage.all);
  EXPECT_EQ(m.cursor().grid, Grid::treadling);  // back where the change was made
  // An insertion changes the number of picks, so undoing it must ask for everything to be drawn
  // again and not for single cells.
  m.apply(Insert{});
  m.take_damage();
  m.apply(Undo{});
  EXPECT_TRUE(m.take_damage().all);
}

TEST(EditorModel, FewerHarnessesUnthreadTheThreadsOnTheOnesRemoved) {
  Model m(twill(), display);
  // The cursor stands on harness 4, the one about to go, and must be brought down to the new top
  // harness, index 2.
  m.apply(Place{{Grid::threading, 3, 0, 3, 0}});
  m.apply(SetHarnesses{3});
  EXPECT_EQ(threading_of(m.draft()), (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(m.draft().tieup, (std::vector<Mask>{on({1, 2}), on({2, 3}), on({3}), on({1})}));
  EXPECT_EQ(m.cursor().harness, 2);
  // Picks 3 and 4 press removed treadles and are left pressing nothing. Growing to six afterwards
  // must lengthen the tie-up to match the count.
  m.apply(SetTreadles{2});
  EXPECT_EQ(m.draft().tieup.size(), 2u);
  EXPECT_EQ(treadling_of(m.draft()), (std::vector<int>{1, 2, 0, 0}));
  m.apply(SetTreadles{6});
  EXPECT_EQ(m.draft().tieup.size(), 6u);
  // The values just outside the range of 1 to 64.
  for (int bad : {0, 65}) {
    EXPECT_EQ(m.apply(SetHarnesses{bad}).kind, Outcome::refused);
    EXPECT_EQ(m.apply(SetTreadles{bad}).kind, Outcome::refused);
  }
}

TEST(EditorModel, ALiftplanAndItsTreadlesWeaveTheSameCloth) {
  Draft d = make(4, 3, {1, 2, 3, 4, 3, 2}, {{1, 3}, {2}, {4}}, {1, 2, 3, 0, 2});
  d.picks[3] = on({1, 2});  // two treadles at once
  Model m(d, display);
  m.apply(ToLiftplan{});
  EXPECT_TRUE(m.draft().liftplan());
  EXPECT_EQ(m.draft().picks,
            (std::vector<Mask>{on({1, 3}), on({2}), on({4}), on({1, 2, 3}), on({2})}));
  EXPECT_EQ(draft::weave(m.draft()).warp_up, draft::weave(d).warp_up);
  // The lifts in order are 1+3, 2, 4, 1+2+3 and 2 again, so pick 5 shares treadle 2 with pick 2.
  // The combined lift takes a treadle of its own, which is why four are needed where the draft
  // began with three.
  m.apply(ToTreadles{});
  EXPECT_EQ(m.draft().treadles, 4);  // the four distinct lifts
  EXPECT_EQ(treadling_of(m.draft()), (std::vector<int>{1, 2, 3, 4, 2}));
  EXPECT_EQ(draft::weave(m.draft()).warp_up, draft::weave(d).warp_up);
  // Accepted because the draft is treadled again; a liftplan has no treadle count to change.
  EXPECT_EQ(m.apply(SetTreadles{3}).kind, Outcome::changed);
}

TEST(EditorModel, ALiftplanOfManyLiftsGetsTreadlesPressedTogether) {
  // 70 distinct lifts, each a pair of 12 harnesses: the twelve single lifts
  // among them make every pair.
  Draft d = make(12, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {});
  // Twelve single lifts and 58 pairs make 70, more than the 64 treadles allowed. Every pair is
  // made of two singles, so twelve treadles are enough.
  for (int h = 1; h <= 12; ++h) d.picks.push_back(on({h}));
  int pairs = 0;
  for (int a = 1; a <= 12 && pairs < 58; ++a)
    for (int b = a + 1; b <= 12 && pairs < 58; ++b, ++pairs) d.picks.push_back(on({a, b}));
  Model m(d, display);
  EXPECT_EQ(m.apply(ToTreadles{}).kind, Outcome::changed);
  EXPECT_EQ(m.draft().treadles, 12);
  EXPECT_EQ(draft::weave(m.draft()).warp_up, draft::weave(d).warp_up);

  // 66 pairs and no single lift among them: each pair is a lift of its own,
  // too many for treadles of their own, so each harness gets a treadle (a
  // skeleton tie-up) and a pick presses the treadles of its harnesses.
  Draft pairs_only = make(64, 0, std::vector<int>(64, 1), {}, {});
  // Threads 1 to 12 each get their own harness and the other 52 stay on harness 1, so the drawdown
  // shows each lifted harness separately.
  for (int h = 1; h <= 12; ++h) pairs_only.threading[h - 1] = on({h});
  // Twelve harnesses make 12 * 11 / 2 = 66 pairs. The treadles expected below follow the twelve
  // harnesses lifted, not the 64 the draft has.
  for (int a = 1; a <= 12; ++a)
    for (int b = a + 1; b <= 12; ++b) pairs_only.picks.push_back(on({a, b}));
  Model n(pairs_only, display);
  EXPECT_EQ(n.apply(ToTreadles{}).kind, Outcome::changed);
  EXPECT_EQ(n.draft().treadles, 12);
  EXPECT_EQ(n.draft().tieup[0], on({1}));
  EXPECT_EQ(n.draft().tieup[11], on({12}));
  EXPECT_EQ(n.draft().picks[0], on({1, 2}));  // pick 1 lifts 1 and 2: treadles 1 and 2
  EXPECT_EQ(draft::weave(n.draft()).warp_up, draft::weave(pairs_only).warp_up);
}

TEST(EditorModel, ColoursStepThroughTheDraftsThenTheDisplays) {
  Draft d = dressed();
  d.warp_colours = {rose, rose, green, rose, rose};
  d.weft_colours = {yellow, yellow, yellow};
  Model m(d, display);
  // The draft's rose, green, yellow, then the defaults and the display's.
  EXPECT_EQ(m.colours(), (std::vector<Rgb>{rose, green, yellow, white, blue, black, red}));
  m.apply(Place{{Grid::warp_colours, 1, 0, 0, 0}});
  std::vector<Rgb> seen;
  // Thread 1 starts at rose, the first of seven colours, so seven steps must come round to it
  // again. One step back from there wraps to red, the last.
  for (int i = 0; i < 7; ++i) {
    m.apply(Toggle{});
    seen.push_back(m.draft().warp_colours[1]);
  }
  EXPECT_EQ(seen, (std::vector<Rgb>{green, yellow, white, blue, black, red, rose}));
  m.apply(StepColour{-1});
  EXPECT_EQ(m.draft().warp_colours[1], red);
  EXPECT_EQ(m.take_damage().threads.back(), 1);

  // A draft without colours gets the default ones the file would show.
  Model plain(twill(), display);
  // Colouring one pick has to fill in colours for the whole warp and weft. Pick 3 then steps from
  // the default blue to black, the next in this model's list, and a single Undo takes both lists
  // away again.
  plain.apply(Place{{Grid::weft_colours, 0, 2, 0, 0}});
  plain.apply(Toggle{});
  EXPECT_EQ(plain.draft().warp_colours, std::vector<Rgb>(4, draft::default_warp_colour));
  EXPECT_EQ(plain.draft().weft_colours, (std::vector<Rgb>{blue, blue, black, blue}));
  plain.apply(Undo{});
  EXPECT_EQ(plain.draft(), twill());
}

// With nothing threaded, tied or pressed, no warp is raised in any of the 20 * 30 = 600 cells.
TEST(EditorModel, ANewDraftIsEmptyAndOfTheSizeAsked) {
  Draft d = new_draft(20, 30, 8, 10);
  EXPECT_EQ(d.threads(), 20);
  EXPECT_EQ(d.pick_count(), 30);
  EXPECT_EQ(d.harnesses, 8);
  EXPECT_EQ(d.tieup, std::vector<Mask>(10, 0));
  EXPECT_EQ(draft::weave(d).warp_up, std::vector<std::uint8_t>(600, 0));
}

}  // namespace
}  // namespace volan::editor
