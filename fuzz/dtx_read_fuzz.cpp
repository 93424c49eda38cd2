// The .dtx reader on any bytes: a draft within the limits that converts to
// WIF and reads back as the same cloth; or a refusal of one line in capitals
// that names a line of the input.
#include "fuzz/native_check.h"

using namespace volan;
using namespace volan::draft;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = fuzz::as_text(data, size);
  ReadResult r = parse_dtx(text);
  if (!r.draft) {
    fuzz::check_refusal_of_text(r.refusal, text, "f.dtx");
    return 0;
  }
  fuzz::check_draft_read(*r.draft);
  return 0;
}
