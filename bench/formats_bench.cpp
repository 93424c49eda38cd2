// Reading a Fiberworks .dtx and a WeavePoint .wpo file of the largest draft
// the suite takes (10,000 threads and picks), and converting each to WIF,
// beside reading the same draft as WIF. A .dtx may give every thread and
// pick a spacing and a thickness of its own, which WIF then lists as
// decimals, 40,000 of them.
// Run: build/bench/formats_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <utility>

#include "draft/draft.h"
#include "draft/formats.h"
#include "draft/wif.h"

namespace {

using namespace volan::draft;

constexpr Rgb palette[] = {{255, 255, 255}, {200, 0, 0}, {0, 0, 170}, {10, 120, 40}};

// Threads on random harnesses, each pick a random treadle (or with a
// liftplan a random half of the harnesses), colours from the palette.
struct Made {
  Draft draft;
  std::vector<int> warp, weft;  // each thread's place in the palette
  // Each thread's and pick's spacing and thickness, in the .dtx's units;
  // empty where the file gives none.
  std::vector<int> warp_spacing, weft_spacing, warp_thickness, weft_thickness;
};
Made random_draft(int harnesses, int treadles, bool sizes = false) {
  std::mt19937_64 random(42);
  Mask all = harnesses == 64 ? ~Mask{0} : (Mask{1} << harnesses) - 1;
  Made m;
  Draft& d = m.draft;
  d.harnesses = harnesses;
  d.treadles = treadles;
  for (int t = 0; t < max_threads; ++t) d.threading.push_back(Mask{1} << (random() % harnesses));
  for (int t = 0; t < treadles; ++t) d.tieup.push_back(random() & all);
  for (int p = 0; p < max_picks; ++p)
    d.picks.push_back(treadles ? Mask{1} << (random() % treadles) : random() & all);
  for (int t = 0; t < max_threads; ++t) m.warp.push_back(static_cast<int>(random() % 4));
  for (int p = 0; p < max_picks; ++p) m.weft.push_back(static_cast<int>(random() % 4));
  for (int c : m.warp) d.warp_colours.push_back(palette[c]);
  for (int c : m.weft) d.weft_colours.push_back(palette[c]);
  if (sizes)
    for (auto* units : {&m.warp_spacing, &m.weft_spacing, &m.warp_thickness, &m.weft_thickness})
      for (int i = 0; i < max_threads; ++i) units->push_back(1 + static_cast<int>(random() % 40));
  return m;
}

int harness_of(Mask m) { return 64 - __builtin_clzll(m); }

// As Fiberworks writes it: numbers parted by blanks, 20 to a line; rows of 0
// and 1 for the tie-up (harness 1 at the bottom) and the liftplan.
std::string dtx_of(const Made& m) {
  const Draft& d = m.draft;
  std::string s = "@@StartDTX\r\n%%version 1\r\n\r\n@@Info\r\n%%shafts " +
                  std::to_string(d.harnesses) + "\r\n%%treadles " + std::to_string(d.treadles) +
                  "\r\n%%ends " + std::to_string(d.threads()) + "\r\n%%picks " +
                  std::to_string(d.pick_count()) + "\r\n\r\n@@Threading\r\n";
  auto numbers = [&](auto count, auto value) {
    for (int i = 0; i < count; ++i)
      s += std::to_string(value(i)) + (i % 20 == 19 || i + 1 == count ? "\r\n" : "  ");
  };
  numbers(d.threads(), [&](int i) { return harness_of(d.threading[i]); });
  if (d.liftplan()) {
    s += "\r\n@@Liftplan\r\n";
    for (Mask p : d.picks) {
      for (int h = 0; h < d.harnesses; ++h) s += p >> h & 1 ? '1' : '0';
      s += "\r\n";
    }
  } else {
    s += "\r\n@@Tieup\r\n";
    for (int h = d.harnesses - 1; h >= 0; --h) {
      for (Mask t : d.tieup) s += t >> h & 1 ? '1' : '0';
      s += "\r\n";
    }
    s += "\r\n@@Treadling\r\n";
    numbers(d.pick_count(), [&](int i) { return harness_of(d.picks[i]); });
  }
  s += "\r\n@@Color Palet\r\n";
  for (Rgb c : palette)
    s += std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "\r\n";
  s += "\r\n@@Warp Colors\r\n";
  numbers(d.threads(), [&](int i) { return m.warp[i]; });
  s += "\r\n@@Weft Colors\r\n";
  numbers(d.pick_count(), [&](int i) { return m.weft[i]; });
  const std::pair<const char*, const std::vector<int>*> sizes[] = {
      {"Warp Spacing", &m.warp_spacing},
      {"Weft Spacing", &m.weft_spacing},
      {"Warp Thickness", &m.warp_thickness},
      {"Weft Thickness", &m.weft_thickness}};
  for (auto [name, units] : sizes) {
    if (units->empty()) continue;
    s += std::string("\r\n@@") + name + "\r\n";
    numbers(static_cast<int>(units->size()), [&](int i) { return (*units)[i]; });
  }
  return s + "\r\n@@EndDTX\r\n";
}

std::string wpo_of(const Made& m) {
  const Draft& d = m.draft;
  std::string b = {123,
                   7,
                   static_cast<char>(d.liftplan() ? 100 : 101),
                   1,
                   static_cast<char>(d.harnesses),
                   static_cast<char>(d.treadles),
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   static_cast<char>(d.threads() >> 8),
                   static_cast<char>(d.threads()),
                   static_cast<char>(d.pick_count() >> 8),
                   static_cast<char>(d.pick_count())};
  b.resize(24, 0);
  auto length = [&](int n) { b += {static_cast<char>(n >> 8), static_cast<char>(n)}; };
  auto mask = [&](Mask v) {
    for (int i = 0; i < (d.harnesses + 7) / 8; ++i) b += static_cast<char>(v >> (8 * i));
  };
  length(d.threads());
  for (Mask t : d.threading) b += static_cast<char>(harness_of(t));
  length(d.threads());
  for (int c : m.warp) b += static_cast<char>(c);
  length(d.pick_count());
  for (int c : m.weft) b += static_cast<char>(c);
  if (d.liftplan()) {
    length(d.pick_count());
    for (Mask p : d.picks) mask(p);
  } else {
    for (Mask t : d.tieup) mask(t);
    length(d.pick_count());
    for (Mask p : d.picks) b += static_cast<char>(harness_of(p));
  }
  b += std::string(66, 0);
  b += static_cast<char>(4);
  for (Rgb c : palette)
    b += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  return b;
}

enum class Format { wif, dtx, dtx_sizes, wpo };

// Reads the file of the format; with `convert`, writes the draft read as WIF.
template <Format format, bool convert>
void BM_Read(benchmark::State& state) {
  Made m = random_draft(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                        format == Format::dtx_sizes);
  std::string file = format == Format::wif   ? format_wif(m.draft)
                     : format == Format::wpo ? wpo_of(m)
                                             : dtx_of(m);
  ReadResult check = parse_draft(file);
  if (!check.draft || check.draft->picks != m.draft.picks ||
      check.draft->warp_colours != m.draft.warp_colours ||
      check.draft->weft_thickness.size() != m.weft_thickness.size()) {
    state.SkipWithError("the file does not read as the draft it was made of");
    return;
  }
  for (auto _ : state) {
    ReadResult r = parse_draft(file);
    if (convert) {
      std::string wif = format_wif(*r.draft);
      benchmark::DoNotOptimize(wif.data());
    }
    benchmark::DoNotOptimize(r.draft->threading.data());
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
  state.SetBytesProcessed(state.iterations() * static_cast<long>(file.size()));
}

// Treadled on 32 harnesses and 32 treadles; a liftplan on 64 harnesses.
#define FORMATS_BENCH(name, format, convert)   \
  BENCHMARK_TEMPLATE(BM_Read, format, convert) \
      ->Name(name)                             \
      ->Args({32, 32})                         \
      ->Args({64, 0})                          \
      ->Unit(benchmark::kMillisecond)
FORMATS_BENCH("ReadWif", Format::wif, false);
FORMATS_BENCH("ReadDtx", Format::dtx, false);
FORMATS_BENCH("ReadWpo", Format::wpo, false);
FORMATS_BENCH("DtxToWif", Format::dtx, true);
FORMATS_BENCH("DtxWithSizesToWif", Format::dtx_sizes, true);
FORMATS_BENCH("WpoToWif", Format::wpo, true);

}  // namespace

BENCHMARK_MAIN();
