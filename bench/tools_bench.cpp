// The command-line tools at the sizes the suite makes: the longest printer
// stream (LETTERDR with a 255-letter name) to PDF, a saved design to a
// picture (as the screen, and eight times larger), drafts of 400 by 400 and 1,000 by 1,000 to PNG,
// and to PDF pages. Run: build/bench/tools_bench [--benchmark_repetitions=5]
// bench/print_vs_enscript.sh sets the PDF beside the classic text-to-PDF route.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "console/screen/image.h"
#include "console/testing/scripted.h"
#include "letterdraft/letterdr.h"
#include "tools/draft_picture.h"
#include "tools/pdf.h"
#include "tools/picture.h"

namespace {

using namespace volan;

const std::string& letterdr_stream() {
  static const std::string stream =
      run_script(letterdraft::run_letterdr, {std::string(255, 'A'), "0"}).printer;
  return stream;
}

void BM_PrintPdfOfTheLongestStream(benchmark::State& state) {
  const std::string& stream = letterdr_stream();
  std::size_t pdf = 0;
  for (auto _ : state) {
    std::istringstream in(stream);
    std::ostringstream out;
    tools::PrintResult r = tools::print_pdf(in, out, tools::PaperSize::letter);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    pdf = out.str().size();
  }
  state.counters["stream_bytes"] = static_cast<double>(stream.size());
  state.counters["pdf_bytes"] = static_cast<double>(pdf);
  state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_PrintPdfOfTheLongestStream)->Unit(benchmark::kMillisecond);

// A design of full blocks in sixteen colours with a line of text below.
std::string design() {
  std::string memory;
  for (int i = 0; i < memory_size / 2; ++i) {
    memory += static_cast<char>(i % 7 ? 219 : 'A');
    memory += static_cast<char>((i / 40 % 16) << 4 | (i % 16));
  }
  return format_screen_image(0xB800, 0, memory);
}

void BM_DesignPicture(benchmark::State& state, tools::PictureFormat format, int scale) {
  std::string file = design();
  tools::PictureOptions options;
  options.scale = scale;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::istringstream in(file);
    std::ostringstream out;
    tools::PictureResult r = tools::make_picture(in, out, format, options);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    bytes = out.str().size();
  }
  state.counters["picture_bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_DesignPicture, png, tools::PictureFormat::png, 1)
    ->Unit(benchmark::kMillisecond);
// 5120 by 3200 pixels.
BENCHMARK_CAPTURE(BM_DesignPicture, png_scale_8, tools::PictureFormat::png, 8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesignPicture, svg, tools::PictureFormat::svg, 1)
    ->Unit(benchmark::kMillisecond);

// A point twill on eight harnesses, `size` threads by `size` picks, in two
// warp and two weft colours.
draft::Draft big_draft(int size) {
  const int point[14] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1};
  draft::Draft d;
  d.harnesses = 8;
  d.treadles = 8;
  for (int t = 0; t < 8; ++t) d.tieup.push_back(0b111u << t | 0b111u >> (8 - t));
  for (int t = 0; t < size; ++t) {
    d.threading.push_back(draft::Mask{1} << point[t % 14]);
    d.warp_colours.push_back(t % 20 < 10 ? draft::Rgb{240, 230, 200} : draft::Rgb{20, 60, 150});
  }
  for (int p = 0; p < size; ++p) {
    d.picks.push_back(draft::Mask{1} << point[p % 14]);
    d.weft_colours.push_back(p % 30 < 15 ? draft::Rgb{120, 20, 40} : draft::Rgb{0, 0, 0});
  }
  return d;
}

void BM_DraftPicture(benchmark::State& state, tools::DraftFormat format, int size, int fit = 0) {
  draft::Draft d = big_draft(size);
  tools::DraftOptions options;
  options.fit = fit;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out;
    tools::DraftResult r = tools::draw_draft(d, format, options, out);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    bytes = out.str().size();
  }
  state.counters["picture_bytes"] = static_cast<double>(bytes);
}
// 400 by 400 draws at 9 pixels a cell, 3718 pixels square; 1,000 by 1,000
// at the smallest cell.
BENCHMARK_CAPTURE(BM_DraftPicture, png_400x400, tools::DraftFormat::png, 400)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DraftPicture, png_1000x1000, tools::DraftFormat::png, 1000)
    ->Unit(benchmark::kMillisecond);
// The file list's picture of a 3,000-thread draft: the whole one (9,034
// pixels square at the smallest cell) and the one fitted in 256 pixels, as
// volan-web asks for it; and one of 10,000 threads, too large for the whole.
BENCHMARK_CAPTURE(BM_DraftPicture, png_3000x3000, tools::DraftFormat::png, 3000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DraftPicture, png_3000x3000_fit_256, tools::DraftFormat::png, 3000, 256)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DraftPicture, png_10000x10000_fit_256, tools::DraftFormat::png, 10000, 256)
    ->Unit(benchmark::kMillisecond);
// 400 by 400 on 24 letter pages, 1,000 by 1,000 on 154.
BENCHMARK_CAPTURE(BM_DraftPicture, pdf_400x400, tools::DraftFormat::pdf, 400)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DraftPicture, pdf_1000x1000, tools::DraftFormat::pdf, 1000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
