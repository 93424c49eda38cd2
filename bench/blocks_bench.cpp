// Block drafting at the largest sizes: a profile of 62 blocks woven into
// summer and winter of 10,000 threads and 5,000 picks, and that draft (and one
// made of no units, which every structure is tried on) read back.
// Run: build/bench/blocks_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <random>
#include <variant>

#include "draft/blocks.h"

namespace {

using namespace volan::draft;

// 2,500 profile threads and picks on 62 blocks, 62 block treadles.
Draft profile() {
  std::mt19937_64 random(11);
  Draft d;
  d.harnesses = 62;
  d.treadles = 0;  // a liftplan: any blocks in pattern at each pick
  for (int t = 0; t < 2500; ++t) d.threading.push_back(Mask{1} << (t % 62));
  for (int p = 0; p < 2500; ++p) d.picks.push_back(random() & ((Mask{1} << 62) - 1));
  return d;
}

BlockChoice summer_and_winter() {
  BlockChoice c;
  c.structure = Structure::summer_and_winter;
  c.tabby = false;
  return c;
}

void BM_SubstituteTenThousand(benchmark::State& state) {
  Draft p = profile();
  for (auto _ : state) benchmark::DoNotOptimize(substitute(p, summer_and_winter(), "BENCH"));
}
BENCHMARK(BM_SubstituteTenThousand)->Unit(benchmark::kMillisecond);

void BM_ReadBackTenThousand(benchmark::State& state) {
  Draft full = std::get<Draft>(substitute(profile(), summer_and_winter(), "BENCH"));
  for (auto _ : state) benchmark::DoNotOptimize(read_back(full));
}
BENCHMARK(BM_ReadBackTenThousand)->Unit(benchmark::kMillisecond);

// 10,000 threads on 64 harnesses that are no structure's units: every
// structure and choice is tried and refused.
void BM_ReadBackRefused(benchmark::State& state) {
  std::mt19937_64 random(5);
  Draft d;
  d.harnesses = 64;
  for (int t = 0; t < 10000; ++t) d.threading.push_back(Mask{1} << (random() % 64));
  for (int p = 0; p < 10000; ++p) d.picks.push_back(random());
  for (auto _ : state) benchmark::DoNotOptimize(read_back(d));
}
BENCHMARK(BM_ReadBackRefused)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
