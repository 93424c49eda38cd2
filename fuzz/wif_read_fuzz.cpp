// The WIF reader on any bytes: a draft within the limits, consistent in its
// sizes, that is written and read back the same, all it held beyond the
// weaving kept; or a refusal of one line in
// capitals that names a line of the input.
#include <algorithm>
#include <bit>
#include <string>

#include "draft/wif.h"
#include "fuzz/check.h"

using namespace volan;
using namespace volan::draft;

namespace {

int highest(Mask m) { return 64 - std::countl_zero(m); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = fuzz::as_text(data, size);
  ReadResult r = parse_wif(text);
  if (!r.draft) {
    const Refusal& no = r.refusal;
    FUZZ_CHECK(!no.reason.empty());
    std::string line = describe(no, "f.wif");
    FUZZ_CHECK(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos);
    FUZZ_CHECK(std::none_of(no.reason.begin(), no.reason.end(),
                            [](char c) { return c >= 'a' && c <= 'z'; }));
    FUZZ_CHECK(no.line >= 0);
    // A line ends at LF, CR LF or CR, in UTF-8 or in UTF-16: each ending
    // holds at least one of the two bytes.
    FUZZ_CHECK(no.line <= std::count(text.begin(), text.end(), '\n') +
                              std::count(text.begin(), text.end(), '\r') + 1);
    return 0;
  }
  const Draft& d = *r.draft;
  FUZZ_CHECK(d.harnesses >= 0 && d.harnesses <= max_harnesses);
  FUZZ_CHECK(d.treadles >= 0 && d.treadles <= max_treadles);
  FUZZ_CHECK(d.threads() <= max_threads && d.pick_count() <= max_picks);
  FUZZ_CHECK(static_cast<int>(d.tieup.size()) == d.treadles);
  FUZZ_CHECK(static_cast<int>(d.warp_colours.size()) == d.threads());
  FUZZ_CHECK(static_cast<int>(d.weft_colours.size()) == d.pick_count());
  for (Mask m : d.threading) FUZZ_CHECK(highest(m) <= d.harnesses);
  for (Mask m : d.tieup) FUZZ_CHECK(highest(m) <= d.harnesses);
  for (Mask m : d.picks) FUZZ_CHECK(highest(m) <= (d.liftplan() ? d.harnesses : d.treadles));

  for (const std::string& w : r.warnings) {
    FUZZ_CHECK(!w.empty() && w.find('\n') == std::string::npos &&
               w.find('\r') == std::string::npos);
    FUZZ_CHECK(std::none_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
  }
  FUZZ_CHECK(r.warnings.size() <= 4);
  for (const auto* list : {&d.warp_spacing, &d.warp_thickness})
    FUZZ_CHECK(list->empty() || static_cast<int>(list->size()) == d.threads());
  for (const auto* list : {&d.weft_spacing, &d.weft_thickness})
    FUZZ_CHECK(list->empty() || static_cast<int>(list->size()) == d.pick_count());

  // Written and read back whole: the weaving and all the file held beyond
  // it (text, notes, units, spacing, thickness, sections not read, in
  // order); or, for a file whose text grows past the limit when written,
  // refused before it is written.
  std::string text_again = format_wif(d, "today");
  if (!check_wif(text_again).ok) {
    FUZZ_CHECK(text_again.size() > max_wif_bytes);
    return 0;
  }
  ReadResult again = parse_wif(text_again);
  FUZZ_CHECK(again.draft.has_value());
  Draft want = d;
  if (want.program.empty()) want.program = "VOLAN";  // the writer names the suite
  FUZZ_CHECK(*again.draft == want);

  // A small window of the cloth agrees with the raised harnesses.
  Drawdown down = weave(d, 0, 8, 0, 8);
  for (int p = 0; p < down.picks; ++p)
    for (int t = 0; t < down.threads; ++t)
      FUZZ_CHECK(down.warp_on_top(p, t) == ((d.threading[t] & raised(d, p)) != 0));
  return 0;
}
