#include "console/front/drafts.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "console/screen/cp437.h"
#include "os/capitals.h"
#include "os/posix.h"

namespace volan {

namespace {

// A folder busy with this many files of one program in one second is not
// going to free a name by trying on.
constexpr int most_tries = 1000;

bool letter_or_digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string draft_file_name(std::string_view program, const std::tm& when, int counter) {
  std::string name;
  for (char c : program) name += letter_or_digit(c) ? c : '_';
  if (name.empty()) name = "DRAFT";
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
  name += '-';
  name += stamp;
  if (counter > 1) name += "-" + std::to_string(counter);
  return name + ".wif";
}

DraftFolder::DraftFolder(std::string folder, Clock clock)
    : folder_(std::move(folder)), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return std::time(nullptr); };
}

DraftFolder DraftFolder::from_environment() {
  const char* setting = std::getenv("VOLAN_DRAFTS");
  return DraftFolder(setting ? setting : "");
}

bool DraftFolder::keep(std::string_view program, std::string_view text, std::string& error,
                       std::string* written) const {
  if (!keeps()) return true;
  std::time_t now = clock_();
  std::tm when{};
  localtime_r(&now, &when);
  std::string folder = folder_.back() == '/' ? folder_ : folder_ + "/";
  int why = EEXIST;
  // A name another writer takes first, even between our look and our
  // rename, is refused by the save, and the next counter is tried.
  for (int counter = 1; counter <= most_tries && why == EEXIST; ++counter) {
    std::string path = folder + draft_file_name(program, when, counter);
    struct stat there {};
    if (lstat(path.c_str(), &there) == 0) continue;  // taken: no need to write it out first
    why = os::save_file(path, text, os::Existing::refuse);
    if (why == 0) {
      if (written) *written = path;
      return true;
    }
  }
  // The line goes to the screen: the folder's name in its code page, as
  // the printer's failure names its file.
  error = "CANNOT WRITE A DRAFT TO " + utf8_text_cp437(folder_) + ": " + os::reason(why);
  return false;
}

}  // namespace volan
