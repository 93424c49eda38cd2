// Block drafting on any small draft: a profile made from the bytes is woven
// in the structure they choose, or refused in one line of capitals; a draft
// woven is within the limits, its warp crossing the weft within its units
// where it has tabby, and reads back into a profile that weaves it again
// exactly. The same bytes read as a draft of units must never break the
// reading back either.
#include <algorithm>
#include <string>
#include <variant>

#include "draft/blocks.h"
#include "fuzz/check.h"
#include "fuzz/draft_check.h"

using namespace volan;
using namespace volan::draft;

namespace {

void check_line(const std::string& line) {
  FUZZ_CHECK(!line.empty() && line.size() <= 160 && line.find('\n') == std::string::npos);
  FUZZ_CHECK(std::none_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
}

// Threads and picks first, then the counts and choices, then the cells.
Draft draft_of(fuzz::Input& in, BlockChoice& c) {
  Draft d;
  int threads = in.byte() % 48, picks = in.byte() % 48;
  d.harnesses = 1 + in.byte() % 64;
  d.treadles = in.byte() % 17;  // 0: a liftplan
  int flags = in.byte();
  d.rising_shed = (flags & 1) == 0;
  c.structure = structures()[static_cast<std::size_t>(in.byte()) % structures().size()].structure;
  c.units = 1 + in.byte() % 4;
  c.unit_threads = in.byte() % 22;
  c.tabby = (flags & 2) != 0;
  c.pairs = (flags & 4) != 0;
  c.pattern_lifts = in.byte() % 5;
  Mask harnesses = fuzz::all_of(d.harnesses);
  for (int t = 0; t < threads; ++t) {
    // Mostly one harness, as a profile has; now and then none or several.
    int b = in.byte();
    d.threading.push_back(b < 240 ? Mask{1} << (b % d.harnesses)
                                  : (Mask{1} * b * 0x9E37) & harnesses);
  }
  for (int t = 0; t < d.treadles; ++t) d.tieup.push_back(static_cast<Mask>(in.byte()) & harnesses);
  Mask pressable = d.liftplan() ? harnesses : fuzz::all_of(d.treadles);
  for (int p = 0; p < picks; ++p) {
    int b = in.byte();
    d.picks.push_back(d.liftplan() ? static_cast<Mask>(b) & pressable
                                   : (d.treadles ? Mask{1} << (b % d.treadles) : 0));
  }
  if (flags & 8) {
    d.warp_colours.assign(threads, Rgb{255, 255, 255});
    d.weft_colours.assign(picks, Rgb{0, 0, 170});
    if (threads) d.warp_colours[0] = Rgb{200, 0, 0};
  }
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  BlockChoice c;
  Draft profile = draft_of(in, c);

  // Whatever the bytes, reading them back as units ends in a profile that
  // weaves them again, or in one line.
  auto any = read_back(profile);
  if (const std::string* refusal = std::get_if<std::string>(&any)) check_line(*refusal);

  auto woven = substitute(profile, c, "FUZZ");
  if (const std::string* refusal = std::get_if<std::string>(&woven)) {
    check_line(*refusal);
    return 0;
  }
  const Draft& full = std::get<Draft>(woven);
  Draft checked = full;
  // The draft checks want one colour each, as a file gives them.
  if (checked.warp_colours.empty()) checked.warp_colours.assign(checked.threads(), Rgb{});
  if (checked.weft_colours.empty()) checked.weft_colours.assign(checked.pick_count(), Rgb{});
  fuzz::check_draft(checked);
  FUZZ_CHECK(full.harnesses == harnesses_for(c.structure, [&] {
               int b = 0;
               for (Mask m : profile.threading) b = std::max(b, 64 - std::countl_zero(m));
               return b;
             }()));

  // Where the structure weaves with tabby (chosen, or its own), every warp
  // thread crosses the weft within five picks: no block leaves its threads
  // on one face for a whole pattern.
  if ((c.tabby || !info(c.structure).tabby_asked) &&
      static_cast<long>(full.threads()) * full.pick_count() <= 200000) {
    Drawdown w = weave(full);
    for (int t = 0; t < w.threads; ++t)
      for (int p = 0, run = 0; p < w.picks; ++p) {
        run = p > 0 && w.warp_on_top(p, t) == w.warp_on_top(p - 1, t) ? run + 1 : 1;
        FUZZ_CHECK(run <= 5);
      }
  }
  // J gives no units: the shortest profile is found, and it weaves the draft.
  auto found = read_back(full);
  FUZZ_CHECK(std::holds_alternative<ProfileRead>(found));

  auto back = read_back(full, c.units);
  FUZZ_CHECK(std::holds_alternative<ProfileRead>(back));
  const ProfileRead& r = std::get<ProfileRead>(back);
  auto again = substitute(r.profile, r.choice, r.profile.title);
  FUZZ_CHECK(std::holds_alternative<Draft>(again));
  const Draft& twice = std::get<Draft>(again);
  FUZZ_CHECK(twice.threading == full.threading && twice.picks == full.picks &&
             twice.tieup == full.tieup && twice.harnesses == full.harnesses &&
             twice.treadles == full.treadles);
  return 0;
}
