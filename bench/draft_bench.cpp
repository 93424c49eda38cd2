// The drawdown and WIF files at the largest sizes the suite takes.
// Run: build/bench/draft_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "draft/draft.h"
#include "draft/wif.h"

namespace {

using namespace volan::draft;

// Threads and picks on random harnesses and treadles, each treadle tied to a
// random half of the harnesses, random colours from a small set.
Draft random_draft(int threads, int picks, int harnesses, int treadles) {
  std::mt19937_64 random(42);
  Mask all = harnesses == 64 ? ~Mask{0} : (Mask{1} << harnesses) - 1;
  Draft d;
  d.title = "Benchmark";
  d.program = "BENCH";
  d.harnesses = harnesses;
  d.treadles = treadles;
  for (int t = 0; t < threads; ++t) d.threading.push_back(Mask{1} << (random() % harnesses));
  for (int t = 0; t < treadles; ++t) d.tieup.push_back(random() & all);
  for (int p = 0; p < picks; ++p) d.picks.push_back(Mask{1} << (random() % treadles));
  const Rgb colours[] = {{255, 255, 255}, {200, 0, 0}, {0, 0, 170}, {10, 120, 40}};
  for (int t = 0; t < threads; ++t) d.warp_colours.push_back(colours[random() % 4]);
  for (int p = 0; p < picks; ++p) d.weft_colours.push_back(colours[random() % 4]);
  return d;
}

void BM_WeaveWholeCloth(benchmark::State& state) {
  Draft d = random_draft(4000, 4000, 32, 32);
  for (auto _ : state) {
    Drawdown down = weave(d);
    benchmark::DoNotOptimize(down.warp_up.data());
  }
  state.SetItemsProcessed(state.iterations() * 4000 * 4000);
}
BENCHMARK(BM_WeaveWholeCloth)->Unit(benchmark::kMillisecond);

void BM_WeaveWindow(benchmark::State& state) {
  Draft d = random_draft(max_threads, max_picks, 32, 32);
  int at = 0;
  for (auto _ : state) {
    Drawdown down = weave(d, at, 20, at, 100);
    benchmark::DoNotOptimize(down.warp_up.data());
    at = (at + 97) % 9000;
  }
}
BENCHMARK(BM_WeaveWindow)->Unit(benchmark::kMicrosecond);

void BM_FormatWif(benchmark::State& state) {
  Draft d = random_draft(max_threads, max_picks, 32, 32);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = format_wif(d);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FormatWif)->Unit(benchmark::kMillisecond);

void BM_ParseWif(benchmark::State& state) {
  std::string text = format_wif(random_draft(max_threads, max_picks, 32, 32));
  for (auto _ : state) {
    ReadResult r = parse_wif(text);
    if (!r.draft) {
      state.SkipWithError("refused");
      break;
    }
    benchmark::DoNotOptimize(r.draft->threading.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(BM_ParseWif)->Unit(benchmark::kMillisecond);

// A small draft from a file, as DALWICK and the tools open one: the cost is
// the opening and reading, not the parsing.
void BM_ReadSmallWifFile(benchmark::State& state) {
  std::string path = "draft_bench_small.wif";
  if (!save_wif(random_draft(24, 24, 4, 4), path, true).ok) state.SkipWithError("save");
  for (auto _ : state) {
    ReadResult r = read_wif_file(path);
    if (!r.draft) state.SkipWithError("refused");
    benchmark::DoNotOptimize(r.draft->threading.data());
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadSmallWifFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
