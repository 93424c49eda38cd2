// How long the drawdown program takes to answer a move, and how many bytes
// the terminal gets for it, in a small draft and in the largest one a WIF
// file may hold. Only the window's cells are woven, so both should answer
// alike. Run: build/bench/dalwick_bench
#include <benchmark/benchmark.h>

#include <random>

#include "console/front/render.h"
#include "console/frontend.h"
#include "drawdown/dalwick.h"
#include "suite/suite.h"

namespace {

using namespace volan;
using namespace volan::drawdown;

// Threads, tie-up, picks and colours at random (the same every run), so a
// move changes most of the window's cells.
draft::Draft random_draft(int threads, int picks) {
  std::mt19937 random(7);
  draft::Draft d;
  d.harnesses = 8;
  d.treadles = 10;
  for (int t = 0; t < d.treadles; ++t) d.tieup.push_back(random() & 0xFF);
  for (int t = 0; t < threads; ++t) d.threading.push_back(draft::Mask{1} << random() % 8);
  for (int p = 0; p < picks; ++p) d.picks.push_back(draft::Mask{1} << random() % 10);
  auto colour = [&] {
    std::uint32_t c = display_colours[random() % 16];
    return draft::Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                      static_cast<std::uint8_t>(c)};
  };
  for (int t = 0; t < threads; ++t) d.warp_colours.push_back(colour());
  for (int p = 0; p < picks; ++p) d.weft_colours.push_back(colour());
  return d;
}

// A cloth as weavers make it: a point twill on eight harnesses in warp
// stripes of three colours, 14 threads each, and a plain weft.
draft::Draft striped_twill(int threads, int picks) {
  const draft::Rgb stripes[] = {{128, 0, 0}, {240, 240, 240}, {0, 0, 128}};
  draft::Draft d;
  d.harnesses = 8;
  d.treadles = 8;
  for (int t = 0; t < 8; ++t) d.tieup.push_back(draft::Mask{0x0F} << t | 0x0F >> (8 - t));
  for (int t = 0; t < threads; ++t) {
    int point = t % 14 < 8 ? t % 14 : 14 - t % 14;
    d.threading.push_back(draft::Mask{1} << point % 8);
    d.warp_colours.push_back(stripes[t / 14 % 3]);
  }
  for (int p = 0; p < picks; ++p) {
    d.picks.push_back(draft::Mask{1} << p % 8);
    d.weft_colours.push_back({20, 20, 20});
  }
  return d;
}

// The terminal front end's renderer, counting the bytes it would write.
class CountingFrontEnd : public FrontEnd {
 public:
  explicit CountingFrontEnd(bool truecolor) : renderer(truecolor) {}
  void frame(const Screen& screen) override { bytes += renderer.frame(screen).size(); }
  Key read_key(const Screen&) override { return {Key::end_of_input}; }
  bool program_exists(std::string_view) override { return true; }
  PrinterResult printer_write(std::string_view, std::string&) override {
    return PrinterResult::sent;
  }
  Renderer renderer;
  std::size_t bytes = 0;
};

// `render`: the terminal's bytes are made too, as at every question, in the
// 256-colour form unless `truecolor`.
void moves(benchmark::State& state, Move there, Move back, bool render = true, bool striped = false,
           bool truecolor = false) {
  int threads = static_cast<int>(state.range(0)), picks = static_cast<int>(state.range(1));
  draft::Draft d = striped ? striped_twill(threads, picks) : random_draft(threads, picks);
  ThreadColours colours = thread_colours(d);
  CountingFrontEnd front(truecolor);
  Console con(front, suite::console_policy(), Screen{}, 0);
  Position at;
  paint_window(con, d, colours, at);
  front.frame(con.screen());
  front.bytes = 0;
  bool forth = true;
  for (auto _ : state) {
    at = moved(at, forth ? there : back, threads, picks);
    forth = !forth;
    paint_window(con, d, colours, at);
    if (render) front.frame(con.screen());
  }
  state.counters["bytes_per_move"] =
      benchmark::Counter(static_cast<double>(front.bytes) / state.iterations());
}

void BM_MoveAcross(benchmark::State& s) { moves(s, Move::right, Move::left); }
void BM_MoveDown(benchmark::State& s) { moves(s, Move::down, Move::up); }
void BM_MoveAcrossScreenOnly(benchmark::State& s) { moves(s, Move::right, Move::left, false); }
void BM_MoveAcross24Bit(benchmark::State& s) {
  moves(s, Move::right, Move::left, true, false, true);
}
void BM_MoveAcrossStripedTwill(benchmark::State& s) {
  moves(s, Move::right, Move::left, true, true);
}
BENCHMARK(BM_MoveAcross)->Args({160, 40})->Args({10000, 10000})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveAcross24Bit)->Args({160, 40})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveDown)->Args({160, 40})->Args({10000, 10000})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveAcrossStripedTwill)
    ->Args({160, 40})
    ->Args({10000, 10000})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveAcrossScreenOnly)
    ->Args({160, 40})
    ->Args({10000, 10000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
