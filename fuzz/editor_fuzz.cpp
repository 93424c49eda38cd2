// The editor's model under any stream of operations on a random draft. The
// first bytes give the draft (threads, picks, harnesses, treadles, shed,
// colours, spacing; its cells from a generator seeded by four bytes), each
// byte after them an operation (some take the next bytes as their numbers).
// After every operation the draft stays within the limits, its tables match
// its counts, the cursor and the mark lie inside it, what the editor does
// not edit is kept, and the floats kept agree with a count made afresh; at
// the end undoing every step gives the draft back as it came, unmodified,
// and its printout keeps to 80 columns and pages of 60 lines.
#include <algorithm>
#include <random>

#include "draft/blocks.h"
#include "editor/model.h"
#include "editor/printout.h"
#include "fuzz/check.h"

using namespace volan;
using namespace volan::editor;
using draft::Draft;
using draft::Mask;
using fuzz::all_of;
using fuzz::Input;

namespace {

const std::vector<draft::Rgb> display = {{0, 0, 0},   {0, 0, 170},    {0, 170, 0},
                                         {170, 0, 0}, {255, 255, 85}, {255, 255, 255}};

Draft random_draft(Input& in) {
  Draft d;
  int threads = 1 + in.byte() % 48, picks = in.byte() % 48;
  d.harnesses = 1 + in.byte() % 64;
  d.treadles = in.byte() % 65;
  int flags = in.byte();
  std::uint32_t seed = 0;
  for (int i = 0; i < 4; ++i) seed = seed << 8 | in.byte();
  std::mt19937 rng(seed);
  d.rising_shed = !(flags & 1);
  d.title = "FUZZ";
  d.notes = {"KEPT"};
  d.other_sections = {{"PRIVATE", {"A=1"}}};
  Mask harnesses = all_of(d.harnesses);
  // Few distinct threads and sheds, as in a cloth, or any at all.
  auto mask = [&](Mask within) {
    Mask m = flags & 2 ? Mask{1} << rng() % 64
                       : (Mask{rng()} << 32 | rng()) & (Mask{rng()} << 32 | rng());
    return m & within;
  };
  for (int t = 0; t < threads; ++t) d.threading.push_back(mask(harnesses));
  for (int k = 0; k < d.treadles; ++k) d.tieup.push_back(mask(harnesses));
  for (int p = 0; p < picks; ++p)
    d.picks.push_back(mask(all_of(d.liftplan() ? d.harnesses : d.treadles)));
  if (flags & 4) {
    for (int t = 0; t < threads; ++t) d.warp_colours.push_back(display[rng() % display.size()]);
    for (int p = 0; p < picks; ++p)
      d.weft_colours.push_back({static_cast<std::uint8_t>(rng()), 9, 9});
  }
  if (flags & 8)
    for (int t = 0; t < threads; ++t) d.warp_spacing.push_back(rng() % 7 * 0.5);
  return d;
}

Operation next_operation(Input& in, const Model& m) {
  int b = in.byte();
  switch (b % 32) {
    case 0:
      return Move{Motion::up};
    case 1:
      return Move{Motion::down};
    case 2:
      return Move{Motion::left};
    case 3:
      return Move{Motion::right};
    case 4:
      return Move{Motion::next_grid};
    case 5:
      return Move{Motion::previous_grid};
    case 6:
      return Move{Motion::page_up, in.byte()};
    case 7:
      return Move{Motion::page_down, in.byte()};
    case 8:
      return Move{Motion::home};
    case 9:
      return Move{Motion::end};
    case 10: {
      Cursor c;
      c.grid = static_cast<Grid>(in.byte() % 5);
      c.thread = in.byte() * 40 - 100;
      c.pick = in.byte() * 40 - 100;
      c.harness = in.byte() - 10;
      c.treadle = in.byte() - 10;
      return Place{c};
    }
    case 11:
      return StepColour{in.byte() % 2 ? 1 : -1};
    case 12:
      return SetMark{};
    case 13:
      return Insert{};
    case 14:
      return Delete{};
    case 15:
      return Repeat{in.byte() % 7};
    case 16:
      return Mirror{};
    case 17:
      return Reverse{};
    case 18:
      return TreadleAsDrawnIn{};
    case 19:
      return Turn{};
    case 20:
      return SetHarnesses{in.byte() % 70};
    case 21:
      return SetTreadles{in.byte() % 70};
    case 22:
      return ToLiftplan{};
    case 23:
      return ToTreadles{};
    case 24:
    case 25:
      return Undo{};
    case 26:
      return Redo{};
    case 27: {
      // The draft woven as a profile in a structure's units, or read back
      // from them: the whole draft replaced as one step.
      int choice = in.byte();
      if (choice >= 240) {
        auto back = draft::read_back(m.draft());
        if (auto* r = std::get_if<draft::ProfileRead>(&back)) {
          r->profile.title = m.draft().title;  // what the editor's key says, not the model's
          return ReplaceDraft{r->profile};
        }
        return Toggle{};
      }
      draft::BlockChoice c;
      c.structure = draft::structures()[choice % draft::structures().size()].structure;
      c.unit_threads = 4;
      c.units = 1 + choice / 16 % 3;
      auto woven = draft::substitute(m.draft(), c, m.draft().title);
      if (auto* d = std::get_if<Draft>(&woven)) {
        d->title = m.draft().title;
        return ReplaceDraft{std::move(*d)};
      }
      return Toggle{};
    }
    default:
      return Toggle{};
  }
}

void check_within(const Model& m, const Draft& opened) {
  const Draft& d = m.draft();
  FUZZ_CHECK(d.harnesses >= 1 && d.harnesses <= draft::max_harnesses);
  FUZZ_CHECK(d.treadles >= 0 && d.treadles <= draft::max_treadles);
  FUZZ_CHECK(d.threads() >= 1 && d.threads() <= draft::max_threads);
  FUZZ_CHECK(d.pick_count() <= draft::max_picks);
  FUZZ_CHECK(d.liftplan() || static_cast<int>(d.tieup.size()) == d.treadles);
  FUZZ_CHECK(d.warp_colours.empty() || d.warp_colours.size() == d.threading.size());
  FUZZ_CHECK(d.weft_colours.empty() || d.weft_colours.size() == d.picks.size());
  FUZZ_CHECK(d.warp_spacing.empty() || d.warp_spacing.size() == d.threading.size());
  FUZZ_CHECK(d.weft_spacing.empty() || d.weft_spacing.size() == d.picks.size());
  Mask harnesses = all_of(d.harnesses);
  for (Mask t : d.threading) FUZZ_CHECK((t & ~harnesses) == 0);
  for (Mask t : d.tieup) FUZZ_CHECK((t & ~harnesses) == 0);
  Mask columns = all_of(d.liftplan() ? d.harnesses : d.treadles);
  for (Mask p : d.picks) FUZZ_CHECK((p & ~columns) == 0);
  FUZZ_CHECK(d.title == opened.title && d.notes == opened.notes &&
             d.other_sections == opened.other_sections);

  const Cursor& c = m.cursor();
  FUZZ_CHECK(c.thread >= 0 && c.thread < d.threads());
  FUZZ_CHECK(c.pick >= 0 && (c.pick < d.pick_count() || c.pick == 0));
  FUZZ_CHECK(c.harness >= 0 && c.harness < d.harnesses);
  FUZZ_CHECK(c.treadle >= 0 && (c.treadle < d.treadles || c.treadle == 0));
  if (std::optional<Range> r = m.range()) {
    int count = r->axis == Axis::threads ? d.threads() : d.pick_count();
    FUZZ_CHECK(r->first >= 0 && r->first <= r->last && r->last < count);
  }
  if (static_cast<long long>(d.threads()) * d.pick_count() <= 20000)
    FUZZ_CHECK(m.floats() == longest_floats(d));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  Draft opened = random_draft(in);
  Model m(opened, display);
  long pushed = 0;  // steps ever kept: past the history's length the first are gone
  while (in.more()) {
    Operation op = next_operation(in, m);
    Outcome out = m.apply(op);
    FUZZ_CHECK(out.kind != Outcome::refused || !out.message.empty());
    if (out.kind == Outcome::changed && !std::holds_alternative<Undo>(op)) ++pushed;
    m.take_damage();
    check_within(m, opened);
  }
  if (pushed <= history_steps) {
    while (m.apply(Undo{}).kind == Outcome::changed) {
    }
    FUZZ_CHECK(m.draft() == opened);
    FUZZ_CHECK(!m.modified());
  }
  if (static_cast<long long>(m.draft().threads()) * m.draft().pick_count() <= 100000) {
    std::string text = draft_printout(m.draft());
    int line = 0, column = 0;
    // The printer's escapes print nothing: ESC and a letter, ESC 3 and
    // the line spacing.
    int escape = 0;
    for (char ch : text) {
      if (escape > 0) {
        escape = escape == 2 && ch == '3' ? 1 : 0;
      } else if (ch == '\x1b') {
        escape = 2;
      } else if (ch == '\f') {
        FUZZ_CHECK(column == 0);
        line = 0;
      } else if (ch == '\n') {
        column = 0;
        FUZZ_CHECK(++line <= printout_page_lines);
      } else {
        FUZZ_CHECK(ch >= 0x20 && ch < 0x7f && ++column <= 80);
      }
    }
  }
  return 0;
}
