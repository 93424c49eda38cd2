// The blender's work at the largest sizes: a blend of 10,000 threads and
// its analysis into the draft that weaves it.
// Run: build/bench/blend_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <random>

#include "draft/analyse.h"
#include "draft/blend.h"
#include "draft/weaves_test.h"

namespace {

using namespace volan::draft;
using test_weaves::plain;

// A straight draw on 32 harnesses, 4,000 picks on random treadles of a
// random tie-up.
Draft large() {
  std::mt19937_64 random(7);
  Draft d;
  d.harnesses = 32;
  d.treadles = 32;
  for (int t = 0; t < 4000; ++t) d.threading.push_back(Mask{1} << (t % 32));
  for (int t = 0; t < 32; ++t) d.tieup.push_back(random() & 0xFFFFFFFF);
  for (int p = 0; p < 4000; ++p) d.picks.push_back(Mask{1} << (random() % 32));
  return d;
}

// 9 steps of 1,000 threads: 10,000 threads by 4,000 picks.
void BM_BlendAcrossTheWarp(benchmark::State& state) {
  Draft a = large(), b = plain();
  for (auto _ : state) benchmark::DoNotOptimize(blend(a, b, BlendDirection::across_warp, 9, 1000));
}
BENCHMARK(BM_BlendAcrossTheWarp)->Unit(benchmark::kMillisecond);

void BM_AnalyseTheBlend(benchmark::State& state) {
  Cloth cloth = *blend(large(), plain(), BlendDirection::across_warp, 9, 1000).cloth;
  for (auto _ : state) benchmark::DoNotOptimize(analyse_cloth(cloth));
}
BENCHMARK(BM_AnalyseTheBlend)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
