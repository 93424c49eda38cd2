// The drawdown and WIF files at the largest sizes the suite takes.
// Run: build/bench/draft_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "draft/draft.h"
#include "draft/wif.h"
#include "os/decimal.h"
#include "os/folder_limit.h"
#include "os/posix.h"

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

// Writing the draft again and again, and the size of the file it makes.
void format_wif_loop(benchmark::State& state, const Draft& d) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = format_wif(d);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

// Reading the text again and again, and how fast by its bytes.
void parse_wif_loop(benchmark::State& state, const std::string& text) {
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

void BM_FormatWif(benchmark::State& state) {
  format_wif_loop(state, random_draft(max_threads, max_picks, 32, 32));
}
BENCHMARK(BM_FormatWif)->Unit(benchmark::kMillisecond);

void BM_ParseWif(benchmark::State& state) {
  parse_wif_loop(state, format_wif(random_draft(max_threads, max_picks, 32, 32)));
}
BENCHMARK(BM_ParseWif)->Unit(benchmark::kMillisecond);

// The largest file a draft within the limits makes (every thread on all 64
// harnesses, every pick lifting all 64, a colour, spacing and thickness of
// its own for each), with 1 MB of notes and other programs' sections kept.
Draft densest_kept() {
  Draft d;
  d.harnesses = 64;
  d.threading.assign(max_threads, ~Mask{0});
  d.picks.assign(max_picks, ~Mask{0});
  for (int i = 0; i < max_threads + max_picks; ++i) {
    Rgb c{std::uint8_t(100 + i % 156), std::uint8_t(100 + i / 156 % 156), 255};
    double v = 2.2250738585072014e-300 * (1 + i / 1e6);
    (i < max_threads ? d.warp_colours : d.weft_colours).push_back(c);
    (i < max_threads ? d.warp_spacing : d.weft_spacing).push_back(v);
    (i < max_threads ? d.warp_thickness : d.weft_thickness).push_back(v * 3);
  }
  for (int i = 0; i < 500; ++i) {
    d.notes.push_back(std::string(1000, 'n'));
    d.other_sections.push_back({"PRIVATE " + std::to_string(i), {std::string(1000, 'p')}});
  }
  return d;
}

void BM_FormatDensestWif(benchmark::State& state) { format_wif_loop(state, densest_kept()); }
BENCHMARK(BM_FormatDensestWif)->Unit(benchmark::kMillisecond);

void BM_ParseDensestWif(benchmark::State& state) {
  parse_wif_loop(state, format_wif(densest_kept()));
}
BENCHMARK(BM_ParseDensestWif)->Unit(benchmark::kMillisecond);

// The decimals a WIF file lists, one number at a time, by the suite's writer
// and by the C++ library's (which gives the same digits): the densest
// draft's, and spacings as a .dtx gives them (units of 0.053 cm).
std::vector<double> decimals_listed(bool densest) {
  std::vector<double> v;
  for (int i = 0; i < 4000; ++i)
    v.push_back(densest ? 2.2250738585072014e-300 * (1 + i / 1e6)
                        : static_cast<double>((1 + i % 999) * 53) / 1000.0);
  return v;
}

void BM_Shortest(benchmark::State& state) {
  std::vector<double> numbers = decimals_listed(state.range(0));
  for (auto _ : state)
    for (double v : numbers) {
      std::string text = volan::os::shortest(v);
      benchmark::DoNotOptimize(text.data());
    }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(numbers.size()));
}
BENCHMARK(BM_Shortest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ToChars(benchmark::State& state) {
  std::vector<double> numbers = decimals_listed(state.range(0));
  for (auto _ : state)
    for (double v : numbers) {
      char buf[32];
      auto r = std::to_chars(buf, buf + sizeof buf, v);
      std::string text(buf, r.ptr);
      benchmark::DoNotOptimize(text.data());
    }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(numbers.size()));
}
BENCHMARK(BM_ToChars)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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

// A draft saved in a weaver's folder holding `files` other files, with the
// folder's limit set as volan-web sets it (0: no limit, the plain save):
// the cost of counting what the folder holds before each save.
void BM_SaveInALimitedFolder(benchmark::State& state) {
  char made[] = "/tmp/volan-bench-XXXXXX";
  if (!mkdtemp(made)) return state.SkipWithError("mkdtemp");
  std::string folder = made;
  for (long i = 0; i < state.range(0); ++i)
    if (volan::os::save_file(folder + "/draft-" + std::to_string(i) + ".wif",
                             std::string(2000, 'x')) != 0)
      return state.SkipWithError("fill");
  if (state.range(0) > 0) {
    setenv("VOLAN_FOLDER", folder.c_str(), 1);
    setenv("VOLAN_FOLDER_LIMIT", "268435456", 1);
  }
  std::string text = format_wif(random_draft(24, 24, 4, 4));
  for (auto _ : state)
    if (volan::os::save_file(folder + "/saved.wif", text) != 0) state.SkipWithError("save");
  unsetenv("VOLAN_FOLDER");
  unsetenv("VOLAN_FOLDER_LIMIT");
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveInALimitedFolder)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The count alone, which a save (whose fsync costs far more) and every part
// of a printout sent to the printer's file ask for.
void BM_RoomInALimitedFolder(benchmark::State& state) {
  char made[] = "/tmp/volan-bench-XXXXXX";
  if (!mkdtemp(made)) return state.SkipWithError("mkdtemp");
  std::string folder = made;
  for (long i = 0; i < state.range(0); ++i)
    if (volan::os::save_file(folder + "/draft-" + std::to_string(i) + ".wif", "x") != 0)
      return state.SkipWithError("fill");
  setenv("VOLAN_FOLDER", folder.c_str(), 1);
  setenv("VOLAN_FOLDER_LIMIT", "268435456", 1);
  for (auto _ : state) {
    volan::os::Fd lock;
    if (volan::os::take_folder_room(folder + "/printer.txt", 4096, lock) != 0)
      state.SkipWithError("full");
  }
  unsetenv("VOLAN_FOLDER");
  unsetenv("VOLAN_FOLDER_LIMIT");
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RoomInALimitedFolder)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
