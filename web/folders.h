// Each browser's own folder under the server's folder: named by an id of
// 128 random bits (32 hexadecimal digits) that the server made and the
// page keeps in its storage; every session that browser starts works in it,
// so its drafts, designs and printouts stay. A folder unused for the time
// the server keeps them is removed; an id the server did not make is never
// made into a folder.
#pragma once

#include <chrono>
#include <cstddef>
#include <ctime>
#include <set>
#include <string>
#include <string_view>

namespace volan::web {

// The programs' state in a browser's folder (their XDG_STATE_HOME: the
// places at the loom), hidden from the page's list.
inline constexpr const char* state_folder = ".state";

// Whether `id` has the form of a folder's id (32 lowercase hexadecimal digits).
bool is_folder_id(std::string_view id);
// The path of the folder of `id` under `root` if the server made it (a
// folder of that name there, not a link, of the server's user and mode
// 0700, holding the mark the server writes); "" otherwise.
std::string folder_of_id(const std::string& root, const std::string& id);
// A folder an earlier volan-web made for `id`, before it marked its folders,
// taken as this server's (its mark written now) when nothing but the
// server's user can have made it: a folder of that name directly in `root`,
// not a link, of the server's user and mode 0700, without the mark, in a
// `root` of the server's user and mode 0700. Its path, or "" (nothing done)
// for any other.
std::string take_unmarked_folder(const std::string& root, const std::string& id);
// How many folders the server made under `root` (others are not counted).
std::size_t folders_held(const std::string& root);
// A new folder under `root` (mode 0700, the server's mark in it): its path,
// its id in `id`; "" with the reason in `error`, also when `root` holds
// `most` folders already (none is removed to make room).
std::string make_folder(const std::string& root, std::string& id, std::string& error,
                        std::size_t most = 100);
// Marks the folder as used now (its time changed), for remove_unused.
void mark_used(const std::string& folder);
// Removes the folders the server made under `root` last used longer ago
// than `keep`, except those `in_use`; how many were removed.
int remove_unused(const std::string& root, std::chrono::seconds keep,
                  const std::set<std::string>& in_use);
// The printer's file for a session starting at `now`, a name no file in
// the folder has and none `given` before (which it is added to):
// printer-YYYYMMDD-HHMMSS.txt, -2, -3 ... after it for another session in
// the same second. The printer makes the file when it first prints.
std::string printer_file_name(const std::string& folder, std::time_t now,
                              std::set<std::string>& given);
// Whether the name is a printer's file (printer.txt, or a session's).
bool is_printer_file(std::string_view name);

}  // namespace volan::web
