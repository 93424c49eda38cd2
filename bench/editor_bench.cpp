// What the editor's model costs for one key: a cursor move and a toggle in
// the threading, the treadling and the tie-up, each with the damage taken and
// the longest floats read as the view does after every key, in a 16 x 16
// draft and in a 10,000 x 10,000 one on 64 harnesses. The floats are kept
// as cells change, so a move or a threading or treadling toggle should cost
// alike at both sizes; a tie-up toggle changes every pick that presses the
// treadle. A thread inserted and undone takes the draft anew, and opening
// a draft whose threads and picks all differ is the floats' worst case.
// Run: build/bench/editor_bench
#include <benchmark/benchmark.h>

#include <random>

#include "editor/model.h"

namespace {

using namespace volan;
using namespace volan::editor;

// A straight draw on `harnesses`, as many treadles tied as a twill (each to
// half the harnesses, one further along than the one before), treadled
// straight.
draft::Draft twill(int threads, int picks, int harnesses) {
  draft::Draft d;
  d.harnesses = harnesses;
  d.treadles = harnesses;
  for (int k = 0; k < harnesses; ++k) {
    draft::Mask tie = 0;
    for (int h = 0; h < harnesses / 2; ++h) tie |= draft::Mask{1} << (k + h) % harnesses;
    d.tieup.push_back(tie);
  }
  for (int t = 0; t < threads; ++t) d.threading.push_back(draft::Mask{1} << t % harnesses);
  for (int p = 0; p < picks; ++p) d.picks.push_back(draft::Mask{1} << p % harnesses);
  return d;
}

const std::vector<draft::Rgb> no_display;

void run(benchmark::State& state, Grid grid, bool toggle) {
  int size = static_cast<int>(state.range(0)), harnesses = static_cast<int>(state.range(1));
  Model m(twill(size, size, harnesses), no_display);
  m.apply(Place{{grid, size / 2, size / 2, harnesses / 2, harnesses / 2}});
  m.take_damage();
  bool right = true;
  int longest = 0;
  for (auto _ : state) {
    if (toggle) {
      m.apply(Toggle{});
    } else {
      m.apply(Move{right ? Motion::right : Motion::left});
      right = !right;
    }
    Damage damage = m.take_damage();
    benchmark::DoNotOptimize(damage);
    longest += m.floats().weft;
  }
  benchmark::DoNotOptimize(longest);
}

void BM_Move(benchmark::State& state) { run(state, Grid::threading, false); }
void BM_ToggleThreading(benchmark::State& state) { run(state, Grid::threading, true); }
void BM_ToggleTreadling(benchmark::State& state) { run(state, Grid::treadling, true); }
void BM_ToggleTieup(benchmark::State& state) { run(state, Grid::tieup, true); }

// I and U: a thread inserted (the whole draft taken anew, the floats
// counted again) and the insert undone.
void BM_InsertAndUndo(benchmark::State& state) {
  int size = static_cast<int>(state.range(0)), harnesses = static_cast<int>(state.range(1));
  Model m(twill(size, size, harnesses), no_display);
  for (auto _ : state) {
    m.apply(Insert{});
    m.apply(Undo{});
    benchmark::DoNotOptimize(m.floats());
  }
}

// Opening the largest draft whose every thread and every pick differs: a
// liftplan of random lifts on random threads, the floats' worst case.
void BM_OpenRandomLiftplan(benchmark::State& state) {
  std::mt19937_64 random(5);
  draft::Draft d;
  d.harnesses = 64;
  for (int t = 0; t < 10000; ++t) d.threading.push_back(random());
  for (int p = 0; p < 10000; ++p) d.picks.push_back(random());
  for (auto _ : state) {
    Model m(d, no_display);
    benchmark::DoNotOptimize(m.floats());
  }
}
BENCHMARK(BM_OpenRandomLiftplan)->Unit(benchmark::kMillisecond)->Iterations(2);

// Threads and picks, harnesses.
#define SIZES Args({16, 4})->Args({16, 16})->Args({16, 64})->Args({10000, 16})->Args({10000, 64})
BENCHMARK(BM_Move)->SIZES;
BENCHMARK(BM_ToggleThreading)->SIZES;
BENCHMARK(BM_ToggleTreadling)->SIZES;
BENCHMARK(BM_ToggleTieup)->SIZES;
BENCHMARK(BM_InsertAndUndo)->Args({16, 16})->Args({9999, 64})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
