// A session folder's files as the page reaches them: listed, read for a
// download, saved from an upload. Only regular files of the folder itself,
// by names `is_plain_file_name` takes; a link is never followed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace volan::web {

inline constexpr std::size_t longest_download = std::size_t{64} << 20;

struct FileEntry {
  std::string name;
  long long size = 0;
  std::string as;      // what it can also be downloaded as: "pdf", "png" or ""
  long long time = 0;  // when it was last changed, in seconds since 1970
  bool cloth = false;  // a draft, of which a picture can be made
  bool operator==(const FileEntry&) const = default;
};

// The folder's regular files, the newest first (by name where as new).
std::vector<FileEntry> list_files(const std::string& folder);

// What the named file can also be downloaded as: the printer's file as a
// PDF, a draft or a saved design as a PNG; "" for neither.
std::string conversion_of(const std::string& folder, const std::string& name);

// Whether the folder has a regular file of that name (not a link).
bool has_file(const std::string& folder, const std::string& name);

// A regular file (a link not followed), up to longest_download bytes.
bool read_whole(const std::string& path, std::string& bytes);

// An answer to the page: an HTTP status and its words.
struct Answer {
  int status = 0;
  std::string text;
};

// An upload saved as `name`: a draft or a saved design only, never a
// printer's file; a file there replaced only when asked, and only a regular
// file (never through a link, never a folder or a FIFO).
Answer save_upload(const std::string& folder, const std::string& name, std::string_view bytes,
                   bool replace);

}  // namespace volan::web
