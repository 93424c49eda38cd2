// Key decoding: what a key costs the terminal front end before a program
// sees it, for typed text, cursor keys and mouse reports (the wheel turned
// fast sends the most bytes a weaver can make).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/front/keys.h"

namespace {

using volan::Key;
using volan::KeyDecoder;

void decode(benchmark::State& state, const std::string& unit) {
  std::string bytes;
  while (bytes.size() < 64 * 1024) bytes += unit;
  std::vector<Key> keys;
  keys.reserve(bytes.size());
  std::size_t decoded = 0;
  for (auto _ : state) {
    KeyDecoder d;
    keys.clear();
    for (char c : bytes) d.feed(static_cast<std::uint8_t>(c), keys);
    decoded += keys.size();
    benchmark::DoNotOptimize(keys.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["keys"] =
      benchmark::Counter(static_cast<double>(decoded), benchmark::Counter::kIsRate);
}

void BM_DecodeText(benchmark::State& state) { decode(state, "ROSEPATH 12,4\r"); }
void BM_DecodeCursorKeys(benchmark::State& state) {
  decode(state, "\x1b[A\x1b[B\x1bOC\x1b[5~\x1b[1;5D\x1b[15~\x1b[Z\t");
}
void BM_DecodeMouse(benchmark::State& state) {
  decode(state, "\x1b[<0;12;5M\x1b[<0;12;5m\x1b[<65;40;20M");
}

BENCHMARK(BM_DecodeText);
BENCHMARK(BM_DecodeCursorKeys);
BENCHMARK(BM_DecodeMouse);

}  // namespace

BENCHMARK_MAIN();
