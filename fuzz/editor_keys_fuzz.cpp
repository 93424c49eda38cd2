// The draft editor on the screen under any stream of keys and mouse presses
// on a random draft. The first bytes give the draft (threads, picks,
// harnesses, treadles, colours; its cells from a generator seeded by two
// bytes), each byte after them a key of the table, an arrow or Tab, a press
// or a wheel turn (on the cell of the next two bytes), or a typed answer
// (a few short numbers, Y, empty). Saving, opening, a new draft and Q, which
// reach files or ask to, are left out. Nothing may crash, and every screen
// of the editor's own says on its status row a cursor inside a draft within
// the limits.
#include <cstdio>
#include <cstring>
#include <random>

#include "console/testing/scripted.h"
#include "editor/editor.h"
#include "fuzz/check.h"

using namespace volan;
using namespace volan::editor;
using fuzz::all_of;
using fuzz::Input;

namespace {

draft::Draft random_draft(Input& in) {
  draft::Draft d;
  int threads = in.byte() % 90, picks = in.byte() % 90;
  d.harnesses = 1 + in.byte() % 64;
  d.treadles = in.byte() % 20;
  int flags = in.byte();
  std::mt19937 rng(static_cast<unsigned>(in.byte() << 8 | in.byte()));
  draft::Mask harnesses = all_of(d.harnesses);
  for (int t = 0; t < threads; ++t)
    d.threading.push_back((draft::Mask{1} << rng() % 64) & harnesses);
  for (int k = 0; k < d.treadles; ++k) d.tieup.push_back(rng() & harnesses);
  draft::Mask pressed = all_of(d.liftplan() ? d.harnesses : d.treadles);
  for (int p = 0; p < picks; ++p) d.picks.push_back(rng() & pressed);
  if (flags & 1) {
    auto colour = [&] {
      return draft::Rgb{static_cast<std::uint8_t>(rng() % 4 * 85),
                        static_cast<std::uint8_t>(rng() % 4 * 85),
                        static_cast<std::uint8_t>(rng() % 4 * 85)};
    };
    for (int t = 0; t < threads; ++t) d.warp_colours.push_back(colour());
    for (int p = 0; p < picks; ++p) d.weft_colours.push_back(colour());
  }
  return d;
}

ScriptStep next_step(Input& in) {
  static const char* const answers[] = {"", "2", "3", "7", "Y", "12", "0", "65"};
  static const Key::Kind kinds[] = {
      Key::up,        Key::down, Key::left, Key::right,  Key::tab, Key::back_tab, Key::page_up,
      Key::page_down, Key::home, Key::end,  Key::insert, Key::del, Key::enter,    Key::escape};
  int b = in.byte();
  if (b < 64) {
    // A key of the table, by its letter, but those that reach files.
    char c = "URIXMDYBTWCLVFPH urixmdybtwclvfph Z1!"[b % 37];
    return key(c);
  }
  if (b < 128) return key(kinds[b % 14]);
  if (b < 176) {
    int row = 1 + in.byte() % 25, column = 1 + in.byte() % 80;
    Key::Mouse button = b % 4 == 0   ? Key::Mouse::wheel_up
                        : b % 4 == 1 ? Key::Mouse::wheel_down
                        : b % 4 == 2 ? Key::Mouse::right
                                     : Key::Mouse::left;
    return mouse_press(row, column, button);
  }
  if (b < 192) return function_key(1 + b % 10);
  return std::string(answers[b % 8]);
}

}  // namespace

// "THREAD 3 OF 8  PICK 1 OF 6  HARNESS 2 OF 4  TREADLE 1 OF 4": each
// place within its count and each count within the limits.
bool sound_status(const std::string& status) {
  auto within = [&](const char* what, int most) {
    std::size_t at = status.find(what);
    if (at == std::string::npos) return false;
    int n = 0, of = 0;
    if (std::sscanf(status.c_str() + at + std::strlen(what), " %d OF %d", &n, &of) != 2)
      return false;
    return n >= 1 && n <= of && of <= most;
  };
  bool threads = status.rfind("NO THREADS", 0) == 0 || within("THREAD", draft::max_threads);
  bool picks = status.find("NO PICKS") != std::string::npos || within("PICK", draft::max_picks);
  bool treadles =
      status.find("LIFTPLAN") != std::string::npos || within("TREADLE", draft::max_treadles);
  return threads && picks && within("HARNESS", draft::max_harnesses) && treadles;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  draft::Draft d = random_draft(in);
  Script steps;
  while (in.more() && steps.size() < 400) steps.push_back(next_step(in));
  ScriptRun run = run_keys([&](Console& con) { edit(con, d, {"FUZZ", "", {}}); }, steps);
  FUZZ_CHECK(run.exit.kind == ProgramExit::input_closed);
  for (const CellScreen& s : run.cell_frames)
    if (s.row_text(22).rfind("LONGEST FLOAT: FACE WARP ", 0) == 0)
      FUZZ_CHECK(sound_status(s.row_text(21)));
  return 0;
}
