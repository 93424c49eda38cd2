// WIF files on disk, through the suite's POSIX layer: reading without
// blocking on anything but a regular file, and saving so that a file is never
// left half written or replaced unasked.
#include <sys/stat.h>

#include <string>
#include <utility>

#include "draft/wif.h"
#include "draft/wif_text.h"
#include "os/capitals.h"
#include "os/posix.h"

namespace volan::draft {

namespace {

using os::reason;

ReadResult refused(std::string why) { return {std::nullopt, {0, "", std::move(why)}, {}}; }

}  // namespace

ReadResult read_wif_file(const std::string& path) {
  os::Fd fd;
  struct stat st {};
  if (int error = os::open_regular_file(path, fd, &st); error == os::not_regular_file) {
    return refused(S_ISDIR(st.st_mode) ? "IT IS A FOLDER, NOT A FILE" : "IT IS NOT A REGULAR FILE");
  } else if (error != 0) {
    return refused("CANNOT OPEN IT: " + reason(error));
  }
  std::string too_large = "THE FILE IS LARGER THAN " + std::to_string(max_wif_bytes >> 20) + " MB";
  if (static_cast<unsigned long long>(st.st_size) > max_wif_bytes) return refused(too_large);
  // At most one byte past the limit, however the file grows meanwhile.
  std::string text;
  if (int error = os::read_up_to(fd.get(), max_wif_bytes + 1, text))
    return refused("CANNOT READ IT: " + reason(error));
  if (text.size() > max_wif_bytes) return refused(too_large);
  return parse_wif(text);
}

WriteResult save_wif(const Draft& draft, const std::string& path, bool replace) {
  std::string text = format_wif(draft);
  if (WriteResult fits = check_wif(text); !fits.ok)
    return {false, "CANNOT WRITE " + path + ": " + fits.reason};
  int error = os::save_file(path, text, replace ? os::Existing::replace : os::Existing::refuse);
  if (error == 0) return {};
  std::string why = error == os::read_only_file     ? "THE FILE IS READ-ONLY"
                    : error == os::not_regular_file ? "IT IS NOT A REGULAR FILE"
                                                    : reason(error);
  return {false, "CANNOT WRITE " + path + ": " + why};
}

}  // namespace volan::draft
