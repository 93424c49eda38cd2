// A session folder's files as the page reaches them: listed, read for a
// download, saved from an upload, removed. The folder is opened once for each
// request and every file of it opened relative to that descriptor, never
// through a link: a name another process swaps for a link between a look
// and a use reaches nothing outside. Only regular files, by names
// `is_plain_file_name` takes.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/posix.h"

namespace volan::web {

inline constexpr std::size_t longest_download = std::size_t{64} << 20;

struct FileEntry {
  std::string name;  // as listed (listed_name): UTF-8 whatever the name's bytes
  long long size = 0;
  std::string as;      // what it can also be downloaded as: "pdf", "png" or ""
  long long time = 0;  // when it was last changed, in seconds since 1970
  bool cloth = false;  // a draft, of which a picture can be made
  bool operator==(const FileEntry&) const = default;
};

// An answer to the page: an HTTP status and its words.
struct Answer {
  int status = 0;
  std::string text;
};

class Folder {
 public:
  // The folder at `path` (not a link to one); nullopt when it is not there.
  static std::optional<Folder> open(const std::string& path);

  // Its regular files, the newest first (by name where as new).
  std::vector<FileEntry> list() const;
  // A regular file of it opened to read (a link is not followed): 0, the
  // errno of the failed open, or os::not_regular_file; `info` what it is.
  int open_file(const std::string& name, os::Fd& fd, struct stat& info) const;
  // What the named file can also be downloaded as: a printer's file as a
  // PDF, a draft or a saved design as a PNG; "" for neither.
  std::string conversion_of(const std::string& name) const;
  // The bytes its regular files hold, those of its folders too (the
  // programs' state), as the programs count them (os::bytes_in_folder).
  long long bytes_held() const;
  // An upload saved as `name`: a draft or a saved design only, never a
  // printer's file; a file there replaced only when asked, and only a
  // regular file that may be written. Written to a new file of the folder,
  // then renamed over the name: a link put there is replaced, never written
  // through. Refused when the folder would hold more than `limit` bytes,
  // and while a program is saving into it (whose save may be what fills it).
  Answer save_upload(const std::string& name, std::string_view bytes, bool replace,
                     long long limit) const;
  // The named entry of the folder removed, by its name in the folder: a
  // link itself, never what it names; never a folder, nor a file the folder
  // keeps read-only. Removing only frees room, so no program's save is
  // waited for.
  Answer remove_file(const std::string& name) const;

 private:
  explicit Folder(os::Fd fd) : fd_(std::move(fd)) {}
  os::Fd fd_;
};

// What a file of that name holding `bytes` can also be downloaded as, as
// Folder::conversion_of.
std::string conversion_for(const std::string& name, std::string_view bytes);

// Writes what `from` holds, from its start, to `to`, a part at a time (the
// file is never held whole): 0, or the errno of the failed read or write.
int copy_whole(int from, int to);

}  // namespace volan::web
