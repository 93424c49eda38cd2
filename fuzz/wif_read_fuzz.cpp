// The WIF reader on any bytes: a draft within the limits, consistent in its
// sizes, that is written and read back the same, all it held beyond the
// weaving kept; or a refusal of one line in
// capitals that names a line of the input.
#include <algorithm>
#include <string>

#include "draft/wif.h"
#include "fuzz/draft_check.h"

using namespace volan;
using namespace volan::draft;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = fuzz::as_text(data, size);
  ReadResult r = parse_wif(text);
  if (!r.draft) {
    fuzz::check_refusal_of_text(r.refusal, text, "f.wif");
    return 0;
  }
  const Draft& d = *r.draft;
  fuzz::check_draft(d);

  for (const std::string& w : r.warnings) {
    FUZZ_CHECK(!w.empty() && w.find('\n') == std::string::npos &&
               w.find('\r') == std::string::npos);
    FUZZ_CHECK(std::none_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
  }
  FUZZ_CHECK(r.warnings.size() <= 4);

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
  // A kept colour table keeps its entries; a colour it lacked (a default
  // taken in its place) is added after them.
  const std::vector<ColourEntry>& table = again.draft->colour_table;
  FUZZ_CHECK(table.size() >= want.colour_table.size() &&
             std::equal(want.colour_table.begin(), want.colour_table.end(), table.begin()));
  want.colour_table = table;
  FUZZ_CHECK(*again.draft == want);
  FUZZ_CHECK(format_wif(*again.draft, "today") == text_again);

  // A small window of the cloth agrees with the raised harnesses.
  Drawdown down = weave(d, 0, 8, 0, 8);
  for (int p = 0; p < down.picks; ++p)
    for (int t = 0; t < down.threads; ++t)
      FUZZ_CHECK(down.warp_on_top(p, t) == ((d.threading[t] & raised(d, p)) != 0));
  return 0;
}
