// How long the draft editor takes to answer a cursor move and a toggle, and
// how many bytes the terminal gets for each, in a small draft and in the
// largest the editor takes (10,000 threads and picks on 64 harnesses). Only
// the crossings on the screen are woven and only the cells that change are
// written, so both should answer alike. Run: build/bench/dalwick_bench
#include <benchmark/benchmark.h>

#include <random>

#include "console/front/render.h"
#include "console/frontend.h"
#include "console/screen/layout.h"
#include "editor/colours.h"
#include "editor/model.h"
#include "editor/view.h"
#include "suite/suite.h"

namespace {

using namespace volan;
using namespace volan::editor;

// Threading, tie-up, treadling and colours at random (the same every run).
draft::Draft random_draft(int threads, int picks, int harnesses, int treadles) {
  std::mt19937_64 random(7);
  draft::Draft d;
  d.harnesses = harnesses;
  d.treadles = treadles;
  draft::Mask all = harnesses == 64 ? ~draft::Mask{0} : (draft::Mask{1} << harnesses) - 1;
  for (int t = 0; t < treadles; ++t) d.tieup.push_back(random() & all);
  for (int t = 0; t < threads; ++t) d.threading.push_back(draft::Mask{1} << random() % harnesses);
  for (int p = 0; p < picks; ++p) d.picks.push_back(draft::Mask{1} << random() % treadles);
  auto colour = [&] {
    std::uint32_t c = palette[random() % 16];
    return draft::Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                      static_cast<std::uint8_t>(c)};
  };
  for (int t = 0; t < threads; ++t) d.warp_colours.push_back(colour());
  for (int p = 0; p < picks; ++p) d.weft_colours.push_back(colour());
  return d;
}

// The terminal front end's renderer, counting the bytes it would write.
class CountingFrontEnd : public FrontEnd {
 public:
  CountingFrontEnd() : renderer(false) {}
  void frame(const Screen& screen) override { bytes += renderer.frame(screen).size(); }
  Key read_key(const Screen&) override { return {Key::end_of_input}; }
  bool program_exists(std::string_view) override { return true; }
  PrinterResult printer_write(std::string_view, std::string&) override {
    return PrinterResult::sent;
  }
  Renderer renderer;
  std::size_t bytes = 0;
};

// Each iteration: the operation, the floats asked, the screen drawn and the
// terminal's frame made. The cursor stands in the middle of the draft.
// `render`: the terminal's bytes are made too, as at every key.
void edits(benchmark::State& state, Operation there, Operation back, bool render = true) {
  int size = static_cast<int>(state.range(0)), loom = static_cast<int>(state.range(1));
  Model model(random_draft(size, size, loom, loom), display_rgb());
  Cursor middle{Grid::threading, size / 2, size / 2, loom / 2, loom / 2};
  model.apply(Place{middle});
  CountingFrontEnd front;
  Console con(front, suite::console_policy(), Screen{}, 0);
  View view;
  auto draw = [&] {
    view.draw(con, {model.draft(), model.cursor(), ViewKind::colour, model.floats(),
                    model.float_limit(), model.modified(), &model.float_counter()});
    if (render) front.frame(con.screen());
  };
  draw();
  front.bytes = 0;
  bool forth = true;
  for (auto _ : state) {
    model.apply(forth ? there : back);
    view.note(model.take_damage());
    forth = !forth;
    draw();
  }
  state.counters["bytes_per_key"] =
      benchmark::Counter(static_cast<double>(front.bytes) / state.iterations());
}

void BM_CursorMove(benchmark::State& s) { edits(s, Move{Motion::right}, Move{Motion::left}); }
void BM_Toggle(benchmark::State& s) { edits(s, Toggle{}, Toggle{}); }
void BM_CursorMoveScreenOnly(benchmark::State& s) {
  edits(s, Move{Motion::right}, Move{Motion::left}, false);
}
void BM_ToggleScreenOnly(benchmark::State& s) { edits(s, Toggle{}, Toggle{}, false); }

BENCHMARK(BM_CursorMove)->Args({16, 8})->Args({10000, 64})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Toggle)->Args({16, 8})->Args({10000, 64})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CursorMoveScreenOnly)->Args({16, 8})->Args({10000, 64})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToggleScreenOnly)->Args({16, 8})->Args({10000, 64})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
