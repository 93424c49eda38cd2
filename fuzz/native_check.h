// What the fuzz targets of the .dtx and .wpo readers check of a draft read:
// what every draft reader's draft must be, and the same draft, all it holds,
// once converted to WIF and read back.
#pragma once

#include "draft/formats.h"
#include "fuzz/draft_check.h"

namespace volan::fuzz {

inline void check_draft_read(const draft::Draft& d) {
  using namespace volan::draft;
  check_draft(d);

  // Converted to WIF, nothing read is lost.
  ReadResult again = parse_draft(format_wif(d));
  FUZZ_CHECK(again.draft.has_value());
  FUZZ_CHECK(*again.draft == d);
}

}  // namespace volan::fuzz
