// The .wpo reader on any bytes: a draft within the limits that converts to
// WIF and reads back as the same cloth; or a refusal of one line in capitals
// that names a byte of the input.
#include <string>

#include "fuzz/native_check.h"

using namespace volan;
using namespace volan::draft;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes = fuzz::as_text(data, size);
  ReadResult r = parse_wpo(bytes);
  if (!r.draft) {
    const Refusal& no = r.refusal;
    fuzz::check_refusal(no, "f.wpo");
    FUZZ_CHECK(no.line == 0);
    FUZZ_CHECK(no.reason.rfind("BYTE ", 0) == 0);
    FUZZ_CHECK(std::stoul(no.reason.substr(5)) <= bytes.size());
    FUZZ_CHECK(size == 0 || data[0] == 123 || no.reason == "BYTE 0: IT IS NOT A WEAVEPOINT FILE");
    return 0;
  }
  fuzz::check_draft_read(*r.draft);
  return 0;
}
