// What the fuzz targets of the .dtx and .wpo readers check of a draft read:
// within the limits, its tables as long as its counts, and the same draft,
// all it holds, once converted to WIF and read back.
#pragma once

#include <bit>

#include "draft/formats.h"
#include "fuzz/check.h"

namespace volan::fuzz {

inline void check_draft_read(const draft::Draft& d) {
  using namespace volan::draft;
  auto highest = [](Mask m) { return 64 - std::countl_zero(m); };
  FUZZ_CHECK(d.harnesses >= 0 && d.harnesses <= max_harnesses);
  FUZZ_CHECK(d.treadles >= 0 && d.treadles <= max_treadles);
  FUZZ_CHECK(d.threads() <= max_threads && d.pick_count() <= max_picks);
  FUZZ_CHECK(static_cast<int>(d.tieup.size()) == d.treadles);
  FUZZ_CHECK(static_cast<int>(d.warp_colours.size()) == d.threads());
  FUZZ_CHECK(static_cast<int>(d.weft_colours.size()) == d.pick_count());
  for (const auto* v : {&d.warp_spacing, &d.warp_thickness})
    FUZZ_CHECK(v->empty() || static_cast<int>(v->size()) == d.threads());
  for (const auto* v : {&d.weft_spacing, &d.weft_thickness})
    FUZZ_CHECK(v->empty() || static_cast<int>(v->size()) == d.pick_count());
  for (Mask m : d.threading) FUZZ_CHECK(highest(m) <= d.harnesses);
  for (Mask m : d.tieup) FUZZ_CHECK(highest(m) <= d.harnesses);
  for (Mask m : d.picks) FUZZ_CHECK(highest(m) <= (d.liftplan() ? d.harnesses : d.treadles));

  // Converted to WIF, nothing read is lost.
  ReadResult again = parse_draft(format_wif(d));
  FUZZ_CHECK(again.draft.has_value());
  FUZZ_CHECK(*again.draft == d);
}

}  // namespace volan::fuzz
