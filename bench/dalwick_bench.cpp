// How long the draft editor takes to answer a cursor move, a toggle in each
// grid and a colour typed, and
// how many bytes the terminal gets for each, in a small draft and in the
// largest the editor takes (10,000 threads and picks on 64 harnesses). Only
// the crossings on the screen are woven and only the cells that change are
// written, so both should answer alike. Then the keys that change the whole
// draft, in a dense liftplan of that size: each thread on one of 64
// harnesses, each pick lifting a random half of them, so that nearly every
// pick's shed is one of its own. Run: build/bench/dalwick_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "console/front/render.h"
#include "console/front/sgr.h"
#include "console/frontend.h"
#include "console/screen/cp437.h"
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

// A cell as the terminal is told it: its character and the SGR parameters
// of its colours (a blank's foreground and blinking are not seen).
struct Told {
  std::uint8_t ch;
  std::string fg, bg;
  bool blink;
  bool operator==(const Told&) const = default;
};

bool blank_char(std::uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }

std::vector<Told> told(const Screen& screen) {
  std::vector<Told> cells;
  for (const CellRow& row : lay_out(screen))
    for (const LaidOutCell& c : row) {
      bool b = blank_char(c.ch);
      cells.push_back({c.ch, b ? "" : std::to_string(sgr_code(c.style.fg, false)),
                       std::to_string(sgr_code(c.style.bg, true)), !b && c.style.blink});
    }
  return cells;
}

std::vector<Told> told(const CellScreen& screen, ColourDepth depth) {
  std::vector<Told> cells;
  for (int r = 0; r < screen.rows(); ++r)
    for (int c = 0; c < screen.columns(); ++c) {
      const volan::Cell& cell = screen.at(r, c);
      Told t{cell.ch, "", "", false};
      if (!blank_char(cell.ch)) append_sgr_colour(t.fg, cell.fg, false, depth);
      append_sgr_colour(t.bg, cell.bg, true, depth);
      cells.push_back(t);
    }
  return cells;
}

// The terminal front end's renderer, counting the bytes it would write, and
// the bytes the changed cells need however they are reached: each one's
// character in UTF-8, and the SGR for each colour or blinking that differs
// from the changed cell before it (no cursor moves). DALWICK_BENCH_SHOW=1
// prints every frame.
class CountingFrontEnd : public FrontEnd {
 public:
  explicit CountingFrontEnd(CellSize window = min_cell_size)
      : renderer(ColourDepth::direct), window(window) {
    renderer.set_terminal_size(window.columns, window.rows);
  }
  void resize(CellSize size) {
    window = size;
    renderer.set_terminal_size(size.columns, size.rows);
  }
  CellSize window_size() override { return window; }
  ColourDepth colour_depth() const override { return ColourDepth::direct; }
  Key read_key(const Screen&) override { return {Key::end_of_input}; }
  bool program_exists(std::string_view) override { return true; }
  PrinterResult printer_write(std::string_view, std::string&) override {
    return PrinterResult::sent;
  }
  void frame(const Screen& screen) override {
    std::string out = renderer.frame(screen);
    if (measuring) count(out, told(screen));
    bytes += out.size();
  }
  void frame(const CellScreen& cells) override {
    std::string out = renderer.frame(cells);
    if (measuring) count(out, told(cells, renderer.depth()));
    bytes += out.size();
  }
  // The pen before a changed cell is taken as the cell's before it on the
  // screen (the first changed cell of a frame), then the changed cell's before.
  void count(const std::string& out, std::vector<Told> now) {
    if (std::getenv("DALWICK_BENCH_SHOW")) std::fprintf(stderr, "%s\n", printable(out).c_str());
    measured_bytes += out.size();
    const Told* pen = nullptr;
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (i < last.size() && now[i] == last[i]) continue;
      const Told& t = now[i];
      if (!pen && i > 0) pen = &now[i - 1];
      std::size_t sgr = 0;
      auto param = [&](const std::string& p) { sgr += (sgr == 0 ? 3 : 1) + p.size(); };
      if (!t.fg.empty() && (!pen || t.fg != pen->fg)) param(t.fg);
      if (!pen || t.bg != pen->bg) param(t.bg);
      if (pen && t.blink != pen->blink) param(t.blink ? "5" : "25");
      cell_bytes += cp437_utf8(t.ch).size() + sgr;
      pen = &now[i];
    }
    last = std::move(now);
  }
  static std::string printable(const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c == '\x1b')
        out += "^[";
      else if (c == '\n')
        out += "\\n";
      else if (c == '\r')
        out += "\\r";
      else if (c == '\b')
        out += "\\b";
      else
        out += c;
    }
    return out;
  }
  Renderer renderer;
  CellSize window;
  std::size_t bytes = 0;
  // Counted only while measuring, outside the timed loop: the frames' bytes
  // and the bytes their changed cells need.
  bool measuring = false;
  std::size_t measured_bytes = 0;
  std::size_t cell_bytes = 0;
  std::vector<Told> last;
};

// bytes_per_key: the frames' bytes, a median key's and on average;
// bytes_over_cells: the frames' bytes over what their changed cells need,
// over `keys` more keys (`step`), not timed.
void report(benchmark::State& state, CountingFrontEnd& front, const std::function<void()>& step) {
  state.counters["bytes_per_key"] =
      benchmark::Counter(static_cast<double>(front.bytes) / state.iterations());
  constexpr int keys = 200;
  front.measuring = true;
  front.measured_bytes = front.cell_bytes = 0;
  front.last.clear();
  step();  // the first measured frame only sets what the next ones are compared with
  front.measured_bytes = front.cell_bytes = 0;
  for (int k = 0; k < keys; ++k) step();
  state.counters["cell_bytes_per_key"] = static_cast<double>(front.cell_bytes) / keys;
  if (front.cell_bytes > 0)
    state.counters["bytes_over_cells"] =
        static_cast<double>(front.measured_bytes) / static_cast<double>(front.cell_bytes);
}

// The screen drawn with the floats, as after every key, and with `render`
// the terminal's frame made.
void draw_screen(const Model& model, View& view, Console& con, CountingFrontEnd& front,
                 bool render) {
  view.draw(con, {model.draft(), model.cursor(), ViewKind::colour, model.floats(),
                  model.float_limit(), model.modified(), &model.float_counter()});
  if (!render) return;
  if (const CellScreen* cells = con.cell_screen())
    front.frame(*cells);
  else
    front.frame(con.screen());
}

// Each iteration: the operation, the floats asked, the screen drawn and the
// terminal's frame made. The cursor stands in the middle of the draft, in
// `grid`, on the cell screen of a window of range(2) x range(3) cells.
// `render`: the terminal's bytes are made too, as at every key. `liftplan`:
// each pick lifting a random half of the harnesses.
void edits(benchmark::State& state, Operation there, Operation back, bool render = true,
           Grid grid = Grid::threading, bool liftplan = false) {
  int size = static_cast<int>(state.range(0)), loom = static_cast<int>(state.range(1));
  draft::Draft d = random_draft(size, size, loom, loom);
  if (liftplan) {
    std::mt19937_64 random(5);
    draft::Mask all = loom == 64 ? ~draft::Mask{0} : (draft::Mask{1} << loom) - 1;
    d.treadles = 0;
    d.tieup.clear();
    for (draft::Mask& p : d.picks) p = random() & all;
  }
  Model model(std::move(d), display_rgb());
  Cursor middle{grid, size / 2, size / 2, loom / 2, loom / 2};
  model.apply(Place{middle});
  CountingFrontEnd front({static_cast<int>(state.range(2)), static_cast<int>(state.range(3))});
  Console con(front, suite::console_policy(), Screen{}, 0);
  con.use_cell_screen();
  View view;
  auto draw = [&] { draw_screen(model, view, con, front, render); };
  draw();
  front.bytes = 0;
  bool forth = true;
  auto step = [&] {
    model.apply(forth ? there : back);
    view.note(model.take_damage());
    forth = !forth;
    draw();
  };
  for (auto _ : state) step();
  if (render) report(state, front, step);
}

// A name typed on the editor's last row after its question: each key
// echoes one character at the cursor (the row is cleared again every 60).
void BM_TypedCharacter(benchmark::State& state) {
  Model model(random_draft(16, 16, 8, 8), display_rgb());
  CountingFrontEnd front;
  Console con(front, suite::console_policy(), Screen{}, 0);
  con.use_cell_screen();
  View view;
  view.draw(con, {model.draft(), model.cursor(), ViewKind::colour, model.floats(),
                  model.float_limit(), model.modified(), &model.float_counter()});
  int row = con.screen_rows();
  auto show = [&] {
    if (const CellScreen* cells = con.cell_screen())
      front.frame(*cells);
    else
      front.frame(con.screen());
  };
  con.locate(row, 1);
  con.print_items({"SAVE AS? ", semi});
  show();
  front.bytes = 0;
  int typed = 0;
  auto step = [&] {
    if (++typed == 60) {
      typed = 0;
      con.locate(row, 10);
      con.print_items({std::string(60, ' '), semi});
      con.locate(row, 10);
    }
    con.print_items({"A", semi});
    show();
  };
  for (auto _ : state) step();
  report(state, front, step);
}

// The window takes a new size (320 x 120 and one column less, in turn):
// the cell screen cleared at it, the whole draft of 10,000 threads and
// picks on 64 harnesses drawn again, and the terminal's frame made.
void BM_ResizeRedraw(benchmark::State& state) {
  Model model(random_draft(10000, 10000, 64, 64), display_rgb());
  model.apply(Place{{Grid::threading, 5000, 5000, 32, 32}});
  CountingFrontEnd front({320, 120});
  Console con(front, suite::console_policy(), Screen{}, 0);
  con.use_cell_screen();
  View view;
  draw_screen(model, view, con, front, true);
  bool narrow = true;
  for (auto _ : state) {
    CellSize size{narrow ? 319 : 320, 120};
    narrow = !narrow;
    front.resize(size);
    con.use_text_screen();
    con.use_cell_screen();  // at the window's new size, cleared
    draw_screen(model, view, con, front, true);
  }
  state.counters["bytes_per_redraw"] =
      benchmark::Counter(static_cast<double>(front.bytes) / state.iterations());
}

void BM_CursorMove(benchmark::State& s) { edits(s, Move{Motion::right}, Move{Motion::left}); }
void BM_Toggle(benchmark::State& s) { edits(s, Toggle{}, Toggle{}); }
void BM_ToggleTieup(benchmark::State& s) { edits(s, Toggle{}, Toggle{}, true, Grid::tieup); }
void BM_ToggleTreadling(benchmark::State& s) {
  edits(s, Toggle{}, Toggle{}, true, Grid::treadling);
}
void BM_ToggleLiftplan(benchmark::State& s) {
  edits(s, Toggle{}, Toggle{}, true, Grid::treadling, true);
}
// A colour typed for the thread under the cursor, and another.
void BM_TypedColour(benchmark::State& s) {
  edits(s, SetColour{{0, 0, 128}}, SetColour{{128, 128, 0}}, true, Grid::warp_colours);
}
void BM_CursorMoveScreenOnly(benchmark::State& s) {
  edits(s, Move{Motion::right}, Move{Motion::left}, false);
}
void BM_ToggleScreenOnly(benchmark::State& s) { edits(s, Toggle{}, Toggle{}, false); }

// A liftplan of 10,000 threads and picks on 64 harnesses, every pick
// lifting a random half of them.
draft::Draft dense_liftplan() {
  std::mt19937_64 random(11);
  draft::Draft d = random_draft(draft::max_threads, draft::max_picks, 64, 64);
  d.treadles = 0;
  d.tieup.clear();
  for (draft::Mask& p : d.picks) p = random();
  return d;
}

// One key after another from the table, round and round (each pair leaves
// the draft as it was), as the editor answers it: the operation, the
// screen drawn with the floats, and the terminal's frame.
void whole_draft(benchmark::State& state, std::vector<Operation> keys) {
  Model model(dense_liftplan(), display_rgb());
  model.apply(Place{{Grid::threading, 0, 0, 0, 0}});
  model.apply(SetMark{});
  model.apply(Place{{Grid::threading, draft::max_threads - 1, 0, 0, 0}});
  CountingFrontEnd front;
  Console con(front, suite::console_policy(), Screen{}, 0);
  con.use_cell_screen();
  View view;
  auto draw = [&] { draw_screen(model, view, con, front, true); };
  draw();
  std::size_t next = 0;
  for (auto _ : state) {
    Outcome out = model.apply(keys[next]);
    if (out.kind == Outcome::refused) state.SkipWithError(out.message.c_str());
    next = (next + 1) % keys.size();
    view.note(model.take_damage());
    draw();
  }
}

// X and I in the threading (the draft at its most threads); U and R after X; T and U; W (twice is
// the draft again); L to treadles and U; B over every thread (twice, the same).
void BM_DeleteInsertThread(benchmark::State& s) { whole_draft(s, {Delete{}, Insert{}}); }
void BM_UndoRedoDelete(benchmark::State& s) { whole_draft(s, {Delete{}, Undo{}, Redo{}, Undo{}}); }
void BM_TreadleAsDrawnIn(benchmark::State& s) { whole_draft(s, {TreadleAsDrawnIn{}, Undo{}}); }
void BM_Turn(benchmark::State& s) { whole_draft(s, {Turn{}}); }
void BM_ToTreadles(benchmark::State& s) { whole_draft(s, {ToTreadles{}, Undo{}}); }
void BM_ReverseAllThreads(benchmark::State& s) { whole_draft(s, {Reverse{}}); }
// A toggle in the threading after the draft was taken anew, and the next.
void BM_ToggleAfterReverse(benchmark::State& s) {
  whole_draft(s, {Reverse{}, Toggle{}, Toggle{}, Toggle{}});
}
BENCHMARK(BM_DeleteInsertThread)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_UndoRedoDelete)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_TreadleAsDrawnIn)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_Turn)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_ToTreadles)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ReverseAllThreads)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_ToggleAfterReverse)->Unit(benchmark::kMillisecond)->Iterations(8);

// A cell screen of the benchmark's size whose cells are all in colours of
// their own.
CellScreen colourful_cells(const benchmark::State& state) {
  CellScreen cells({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))});
  for (int r = 0; r < cells.rows(); ++r)
    for (int c = 0; c < cells.columns(); ++c)
      cells.at(r, c) = {219,
                        {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(c), 80},
                        {static_cast<std::uint8_t>(c), 40, static_cast<std::uint8_t>(r)}};
  return cells;
}

// The renderer alone on a cell screen of 80 x 25 and of 320 x 120 whose
// cells are all in colours of their own: three cells changed a frame, as a
// cursor move changes them. Only the rows changed are looked at, so both
// should take alike; and a whole frame after a resize.
void BM_RenderCells(benchmark::State& state) {
  CellScreen cells = colourful_cells(state);
  Renderer renderer(ColourDepth::direct);
  renderer.frame(cells);
  std::size_t bytes = 0;
  int at = 0;
  for (auto _ : state) {
    at = (at + 1) % (cells.columns() - 3);
    for (int i = 0; i < 3; ++i) cells.at(cells.rows() / 2, at + i).ch ^= 1;
    bytes += renderer.frame(cells).size();
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / state.iterations();
}
void BM_RenderCellsWhole(benchmark::State& state) {
  CellScreen cells = colourful_cells(state);
  Renderer renderer(ColourDepth::indexed);
  std::size_t bytes = 0;
  for (auto _ : state) {
    renderer.invalidate();
    bytes += renderer.frame(cells).size();
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / state.iterations();
}

// A small draft at 80 x 25, and the largest at 320 x 120 (and, `at_80`,
// at 80 x 25 too).
void small_and_largest(benchmark::internal::Benchmark* b) {
  b->Args({16, 8, 80, 25})->Args({10000, 64, 320, 120})->Unit(benchmark::kMicrosecond);
}
void small_and_largest_at_80(benchmark::internal::Benchmark* b) {
  small_and_largest(b->Args({10000, 64, 80, 25}));
}
BENCHMARK(BM_CursorMove)->Apply(small_and_largest_at_80);
BENCHMARK(BM_Toggle)->Apply(small_and_largest_at_80);
BENCHMARK(BM_ToggleTieup)->Apply(small_and_largest);
BENCHMARK(BM_ToggleTreadling)->Apply(small_and_largest);
BENCHMARK(BM_ToggleLiftplan)->Apply(small_and_largest);
BENCHMARK(BM_TypedColour)->Apply(small_and_largest);
BENCHMARK(BM_ResizeRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedCharacter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CursorMoveScreenOnly)->Apply(small_and_largest);
BENCHMARK(BM_ToggleScreenOnly)->Apply(small_and_largest);
BENCHMARK(BM_RenderCells)->Args({80, 25})->Args({320, 120})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderCellsWhole)->Args({80, 25})->Args({320, 120})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
