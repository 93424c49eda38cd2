// The drafts folder: where the weaver keeps the drafts the programs derive,
// as named by VOLAN_DRAFTS. Each draft becomes a new file there, named by
// the program and the moment it was written; nothing already there is ever
// replaced. Without a folder nothing is written.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace volan {

// "TREVANS-20240501-093005.wif", and from the second file of one second on
// "TREVANS-20240501-093005-2.wif", "-3", ... Characters of the program's name
// other than letters and digits become "_", so the name stays one file name.
std::string draft_file_name(std::string_view program, const std::tm& when, int counter);

class DraftFolder {
 public:
  using Clock = std::function<std::time_t()>;
  // An empty folder keeps no drafts; the clock is the system's by default.
  explicit DraftFolder(std::string folder = {}, Clock clock = {});
  // The folder VOLAN_DRAFTS names (read once, now); none when it is unset or empty.
  static DraftFolder from_environment();

  bool keeps() const { return !folder_.empty(); }
  const std::string& folder() const { return folder_; }

  // Writes `text` as a new file of the folder: true when written (or when
  // no folder is kept), false with the reason in the suite's words when not.
  // `written`, when given, gets the file's path.
  bool keep(std::string_view program, std::string_view text, std::string& error,
            std::string* written = nullptr) const;

 private:
  std::string folder_;
  Clock clock_;
};

}  // namespace volan
