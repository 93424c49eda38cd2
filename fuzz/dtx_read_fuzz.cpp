// The .dtx reader on any bytes: a draft within the limits that converts to
// WIF and reads back as the same cloth; or a refusal of one line in capitals
// that names a line of the input.
#include <algorithm>
#include <string>

#include "fuzz/native_check.h"

using namespace volan;
using namespace volan::draft;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = fuzz::as_text(data, size);
  ReadResult r = parse_dtx(text);
  if (!r.draft) {
    const Refusal& no = r.refusal;
    FUZZ_CHECK(!no.reason.empty());
    std::string line = describe(no, "f.dtx");
    FUZZ_CHECK(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos);
    FUZZ_CHECK(std::none_of(no.reason.begin(), no.reason.end(),
                            [](char c) { return c >= 'a' && c <= 'z'; }));
    FUZZ_CHECK(no.line >= 0);
    FUZZ_CHECK(no.line <= std::count(text.begin(), text.end(), '\n') +
                              std::count(text.begin(), text.end(), '\r') + 1);
    return 0;
  }
  fuzz::check_draft_read(*r.draft);
  return 0;
}
