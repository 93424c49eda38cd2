// The suite's one home for POSIX file I/O: a descriptor that closes itself,
// whole writes and bounded reads that report errno instead of throwing, the
// one way a file the suite reads is opened, and the atomic save every file
// the suite writes goes through.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace volan::os {

// A file descriptor, closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release();
  // Closes the descriptor held, if any, and holds `fd` instead.
  void reset(int fd = -1);
  // Closes it now: 0, or the errno of a failed close (a delayed write error).
  int close();

 private:
  int fd_ = -1;
};

// Writes every byte, going on after an interruption or a partial write:
// 0, or the errno of the failure (ENOSPC for a write that took nothing).
int write_all(int fd, std::string_view bytes);

// As write_all, but a descriptor that is non-blocking is waited on while it
// takes nothing, as a blocking one would be: a terminal or pipe shared with
// another program (the shell) may have been left so by that program.
int write_all_waiting(int fd, std::string_view bytes);

// Appends what `fd` holds to `out`, up to `limit` bytes or the end of the
// file, whichever comes first: 0, or the errno of a failed read.
int read_up_to(int fd, std::size_t limit, std::string& out);

// Every name of the folder open as `folder` (its own, not "." or ".."), as
// its bytes; the folder's descriptor is left as it was.
void each_name(int folder, const std::function<void(const std::string&)>& each);

// Opens /dev/null as each of descriptors 0, 1 and 2 that is closed, so that
// nothing opened later takes the place of a standard stream: 0, or the
// errno of the open that failed.
int open_closed_standard_streams();

// Refusals of the suite's own, returned beside errno values (which are all
// positive).
inline constexpr int not_regular_file = -1;  // a folder, FIFO, device or socket
inline constexpr int read_only_file = -2;    // a file there that may not be written
inline constexpr int folder_full = -3;       // the weaver's folder holds its limit (folder_limit.h)

// Opens `path` for reading without ever waiting in the open (a FIFO nobody
// writes to, a device), and keeps it only when it is a regular file: 0 with
// `fd` holding it, the errno of a failed open, or not_regular_file. `info`,
// when given, gets what was opened (its size; a folder refused), so that
// nothing looks the name up a second time.
int open_regular_file(const std::string& path, Fd& fd, struct stat* info = nullptr);

// A new file with no name, gone once closed (a command's messages are kept
// there to be read later), in TMPDIR or /tmp: 0 with `fd` holding it, or the
// errno of the failure.
int anonymous_file(Fd& fd);

// Whether save_file may put the new file in place of one already there.
enum class Existing { replace, refuse };

// Saves `bytes` as `path`: written to a new file beside it, flushed to the
// disk, then put in place in one rename, so a failed save leaves any old file
// as it was and no reader ever sees half a file. 0, or the errno of the step
// that failed (EEXIST when `existing` is refuse and `path` is there).
//
// Replacing, it saves as an editor does: a symbolic link is followed and the
// file it points to is saved (beside that file, the link left as it is); an
// old file keeps its permission bits (and, where allowed, its owner and
// group); a read-only old file is not replaced (read_only_file), nor a FIFO,
// socket or device (not_regular_file). In a weaver's folder that has a limit,
// a save that would take the folder past it is refused (folder_full).
int save_file(const std::string& path, std::string_view bytes,
              Existing existing = Existing::replace);

}  // namespace volan::os
