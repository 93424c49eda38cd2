// What the fuzz targets of the draft readers (WIF, .dtx, .wpo) check of what
// a reader gives: a refusal of one line in capitals, or a draft within the
// limits whose tables are as long as its counts.
#pragma once

#include <algorithm>
#include <bit>
#include <string>
#include <string_view>

#include "draft/wif.h"
#include "fuzz/check.h"

namespace volan::fuzz {

// One line, in capitals, however the file is named.
inline void check_refusal(const draft::Refusal& no, std::string_view file_name) {
  std::string line = draft::describe(no, file_name);
  FUZZ_CHECK(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos);
  FUZZ_CHECK(std::none_of(no.reason.begin(), no.reason.end(),
                          [](char c) { return c >= 'a' && c <= 'z'; }));
}

// A refusal of a text file names a line of the input. A line ends at LF,
// CR LF or CR, in UTF-8 or in UTF-16: each ending holds at least one of the
// two bytes.
inline void check_refusal_of_text(const draft::Refusal& no, std::string_view text,
                                  std::string_view file_name) {
  FUZZ_CHECK(!no.reason.empty());
  check_refusal(no, file_name);
  FUZZ_CHECK(no.line >= 0);
  FUZZ_CHECK(no.line <= std::count(text.begin(), text.end(), '\n') +
                            std::count(text.begin(), text.end(), '\r') + 1);
}

inline void check_draft(const draft::Draft& d) {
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
}

}  // namespace volan::fuzz
