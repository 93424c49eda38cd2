// How long the weaving screen takes to move on a pick and draw it again, in
// an 80 x 25 window and in a large one (320 x 120), for a small draft and
// for the largest (10,000 threads and picks on 64 harnesses, a liftplan):
// the whole cell screen is drawn anew at each pick, the cloth strip only
// for the threads the window shows. Run: build/bench/weaving_bench
#include <benchmark/benchmark.h>

#include <random>

#include "console/console.h"
#include "console/frontend.h"
#include "suite/suite.h"
#include "weaving/screen.h"
#include "weaving/weaver.h"

namespace {

using namespace volan;

// A front end that shows nothing, in a window of the size given.
class Window : public FrontEnd {
 public:
  explicit Window(CellSize size) : size_(size) {}
  void frame(const Screen&) override {}
  Key read_key(const Screen&) override { return Key{Key::end_of_input}; }
  bool program_exists(std::string_view) override { return false; }
  PrinterResult printer_write(std::string_view, std::string&) override {
    return PrinterResult::sent;
  }
  CellSize window_size() override { return size_; }

 private:
  CellSize size_;
};

draft::Draft liftplan(int threads, int picks, int harnesses) {
  std::mt19937_64 random(7);
  draft::Draft d;
  d.harnesses = harnesses;
  draft::Mask all = harnesses == 64 ? ~draft::Mask{0} : (draft::Mask{1} << harnesses) - 1;
  for (int t = 0; t < threads; ++t) d.threading.push_back(draft::Mask{1} << random() % harnesses);
  for (int p = 0; p < picks; ++p) d.picks.push_back(random() & all);
  for (int p = 0; p < picks; ++p)
    d.weft_colours.push_back({static_cast<std::uint8_t>(random()), 40, 90});
  return d;
}

void pick_drawn(benchmark::State& state, const draft::Draft& d, CellSize size) {
  Window window(size);
  Console con(window, suite::console_policy(), Screen{}, 0);
  con.use_cell_screen();
  weaving::Weaver w(d, weaving::Place{}, nullptr);
  weaving::Shown shown;
  shown.title = "BENCH";
  for (auto _ : state) {
    w.next();
    weaving::draw_weaving(con, w, shown);
  }
}

void BM_SmallDraft80x25(benchmark::State& s) { pick_drawn(s, liftplan(16, 8, 4), {80, 25}); }
void BM_SmallDraft320x120(benchmark::State& s) { pick_drawn(s, liftplan(16, 8, 4), {320, 120}); }
void BM_LargestDraft80x25(benchmark::State& s) {
  static const draft::Draft d = liftplan(10000, 10000, 64);
  pick_drawn(s, d, {80, 25});
}
void BM_LargestDraft320x120(benchmark::State& s) {
  static const draft::Draft d = liftplan(10000, 10000, 64);
  pick_drawn(s, d, {320, 120});
}
BENCHMARK(BM_SmallDraft80x25);
BENCHMARK(BM_SmallDraft320x120);
BENCHMARK(BM_LargestDraft80x25);
BENCHMARK(BM_LargestDraft320x120);

}  // namespace

BENCHMARK_MAIN();
