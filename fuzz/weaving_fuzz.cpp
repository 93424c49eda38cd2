// The weaving at the loom under any stream of moves on a random draft. The
// first bytes give the draft (threads, picks, harnesses, treadles, flags:
// 1 a sinking shed, 2 weft colours, 4 end 1 on the right; its cells from a
// generator seeded by two bytes); each byte after them a move: the next
// pick, a step back, weave or unweave, a jump (to the next byte's pick),
// tabby or separators on or off, a threading group (the next two bytes), or
// the screen drawn in a window of the next two bytes' size. The order must
// stay one order (the step after a step has it as the step before), every
// place one of the draft's, and the screens drawn within the window.
#include <random>

#include "console/console.h"
#include "console/frontend.h"
#include "fuzz/check.h"
#include "suite/suite.h"
#include "weaving/screen.h"
#include "weaving/weaver.h"

using namespace volan;
using namespace volan::weaving;
using fuzz::all_of;
using fuzz::Input;

namespace {

class Window : public FrontEnd {
 public:
  void frame(const Screen&) override {}
  Key read_key(const Screen&) override { return Key{Key::end_of_input}; }
  bool program_exists(std::string_view) override { return false; }
  PrinterResult printer_write(std::string_view, std::string&) override {
    return PrinterResult::sent;
  }
  CellSize window_size() override { return size; }
  CellSize size;
};

draft::Draft random_draft(Input& in, int flags) {
  draft::Draft d;
  int threads = in.byte() % 40, picks = 1 + in.byte() % 40;
  d.harnesses = 1 + in.byte() % 64;
  d.treadles = in.byte() % 12;
  d.rising_shed = !(flags & 1);
  std::mt19937 rng(static_cast<unsigned>(in.byte() << 8 | in.byte()));
  draft::Mask harnesses = all_of(d.harnesses);
  for (int t = 0; t < threads; ++t)
    d.threading.push_back(rng() % 5 == 0 ? 0 : (draft::Mask{1} << rng() % d.harnesses) & harnesses);
  for (int k = 0; k < d.treadles; ++k) d.tieup.push_back(rng() & harnesses);
  draft::Mask pressed = all_of(d.liftplan() ? d.harnesses : d.treadles);
  for (int p = 0; p < picks; ++p) d.picks.push_back(rng() & pressed);
  if (flags & 2)
    for (int p = 0; p < picks; ++p)
      d.weft_colours.push_back({static_cast<std::uint8_t>(rng() % 3 * 100), 0, 0});
  return d;
}

void check_order(const Sequence& seq, const Place& p) {
  FUZZ_CHECK(seq.holds(p.step, p.extras));
  Step next = seq.after(p.step, p.extras);
  FUZZ_CHECK(seq.holds(next, p.extras));
  FUZZ_CHECK(seq.before(next, p.extras) == p.step);
  if (auto back = seq.before(p.step, p.extras)) {
    FUZZ_CHECK(seq.holds(*back, p.extras));
    FUZZ_CHECK(seq.after(*back, p.extras) == p.step);
  } else {
    FUZZ_CHECK(p.step == seq.first());
  }
  for (const Step& s : ahead(seq, p, 6)) FUZZ_CHECK(seq.holds(s, p.extras));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  int flags = in.byte();
  const draft::Draft d = random_draft(in, flags);
  Weaver w(d, Place{}, nullptr);
  const Sequence& seq = w.sequence();
  FUZZ_CHECK((seq.tabby_shed(0) & seq.tabby_shed(1)) == 0);
  FUZZ_CHECK(((seq.tabby_shed(0) | seq.tabby_shed(1)) & ~all_of(d.harnesses)) == 0);
  ThreadingPlace threading;
  Window window;
  Console con(window, suite::console_policy(), Screen{}, 0);
  Shown shown;
  shown.title = "FUZZ";
  shown.end1_right = flags & 4;
  for (int steps = 0; in.more() && steps < 200; ++steps) {
    Place before = w.place();
    switch (in.byte() % 9) {
      case 0:
        w.next();
        if (before.weaving && !before.unwoven)
          FUZZ_CHECK(w.place().step == seq.after(before.step, before.extras));
        if (!before.weaving) FUZZ_CHECK(w.place().unwoven);
        break;
      case 1:
        w.back();
        FUZZ_CHECK(!w.place().unwoven);
        break;
      case 2:
        w.set_weaving(!before.weaving);
        break;
      case 3:
        w.jump(in.byte());
        FUZZ_CHECK(w.place().step.kind == Step::pattern);
        FUZZ_CHECK(w.place().step.repeat == before.step.repeat);
        break;
      case 4:
        w.set_extras({!before.extras.tabby, before.extras.separators});
        break;
      case 5:
        w.set_extras({before.extras.tabby, !before.extras.separators});
        break;
      case 6: {
        threading.group = 1 + in.byte() % 70;
        threading.right_to_left = in.byte() & 1;
        threading = in.byte() & 1 ? next_group(d.threads(), threading) : group_before(threading);
        std::vector<int> ends = group_ends(d.threads(), threading, shown.end1_right);
        FUZZ_CHECK(static_cast<int>(ends.size()) <= threading.group);
        for (std::size_t i = 0; i < ends.size(); ++i) {
          FUZZ_CHECK(ends[i] >= 1 && ends[i] <= d.threads());
          for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK(ends[i] != ends[j]);
        }
        break;
      }
      default: {
        window.size = {80 + in.byte() % 160, 25 + in.byte() % 80};
        con.use_text_screen();  // the cell screen made current again takes the window's size
        con.use_cell_screen();
        shown.dobby = in.byte() & 1;
        if (in.byte() & 1)
          draw_threading(con, d, threading, shown);
        else
          draw_weaving(con, w, shown);
        FUZZ_CHECK(con.screen_columns() == window.size.columns);
        FUZZ_CHECK(con.screen_rows() == window.size.rows);
        break;
      }
    }
    check_order(seq, w.place());
  }
  return 0;
}
