// Choosing the reader by the file's bytes, and reading any draft file.
#include "draft/formats.h"

#include <sys/stat.h>

#include "os/capitals.h"
#include "os/posix.h"

namespace volan::draft {

namespace {

ReadResult refused(std::string why) { return {std::nullopt, {0, "", std::move(why)}, {}}; }

bool dtx_text(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes.substr(first, 2) == "@@";
}

}  // namespace

Format format_of(std::string_view bytes) {
  if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == 123) return Format::wpo;
  if (dtx_text(bytes)) return Format::dtx;
  return Format::wif;
}

ReadResult parse_draft(std::string_view bytes) {
  switch (format_of(bytes)) {
    case Format::wpo:
      return parse_wpo(bytes);
    case Format::dtx:
      return parse_dtx(bytes);
    case Format::wif:
      break;
  }
  return parse_wif(bytes);
}

ReadResult read_draft_file(const std::string& path) {
  os::Fd fd;
  struct stat st {};
  if (int error = os::open_regular_file(path, fd, &st); error == os::not_regular_file) {
    return refused(S_ISDIR(st.st_mode) ? "IT IS A FOLDER, NOT A FILE" : "IT IS NOT A REGULAR FILE");
  } else if (error != 0) {
    return refused("CANNOT OPEN IT: " + os::reason(error));
  }
  std::string too_large =
      "THE FILE IS LARGER THAN " + std::to_string(max_draft_bytes >> 20) + " MB";
  if (static_cast<unsigned long long>(st.st_size) > max_draft_bytes) return refused(too_large);
  // At most one byte past the limit, however the file grows meanwhile.
  std::string bytes;
  if (int error = os::read_up_to(fd.get(), max_draft_bytes + 1, bytes))
    return refused("CANNOT READ IT: " + os::reason(error));
  if (bytes.size() > max_draft_bytes) return refused(too_large);
  return parse_draft(bytes);
}

}  // namespace volan::draft
