// The bound on what a weaver's folder holds. volan-web gives each session's
// programs their folder (VOLAN_FOLDER) and the bytes it may hold
// (VOLAN_FOLDER_LIMIT), and every file the suite writes there asks for room
// first: a save (save_file) for the bytes it adds, the printer's file for
// each part it appends. The files the page uploads are counted the same way
// by the server, so the folder holds at most the limit whoever writes.
#pragma once

#include <optional>
#include <string>

#include "os/posix.h"

namespace volan::os {

inline constexpr const char* folder_variable = "VOLAN_FOLDER";
inline constexpr const char* folder_limit_variable = "VOLAN_FOLDER_LIMIT";

struct FolderLimit {
  std::string folder;
  long long bytes = 0;
};

// The limit the environment sets, or nullopt where none is set. A limit
// that is no whole number of bytes is taken as 0: nothing more is written.
std::optional<FolderLimit> folder_limit();

// The bytes the regular files in the folder `fd` hold, those of its folders
// too (a link is not followed, a folder more than a few deep is not looked
// into).
long long bytes_in_folder(int fd);

// Room for a file under the limited folder to grow by `growth` bytes (less
// than 0 for a file that shrinks, which always has room): 0 with `lock`
// holding the folder against the suite's other writers until the write is
// done (flock; released when `lock` closes), or folder_full. A file outside
// the folder, or with no limit set, always has room.
int take_folder_room(const std::string& path, long long growth, Fd& lock);

// Why a write was refused, as the refusals say it: "THE FOLDER IS FULL (256 MB)".
std::string folder_full_words();

// A number of bytes as the weaver reads it: "256 MB", "10 KB", "1000 BYTES".
std::string size_words(long long bytes);

}  // namespace volan::os
