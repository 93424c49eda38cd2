// What volan-web is started with, and what every part of it shares below the
// listener: the options, the largest upload, the random ids the server makes.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace volan::web {

struct ServerOptions {
  std::string address = "127.0.0.1";
  unsigned short port = 8080;  // 0: a free port
  // More names the server is reached by (its Host), beyond 127.0.0.1,
  // localhost, [::1] and the address it listens on.
  std::vector<std::string> host_names;
  std::string folder;     // the sessions' folders go in here
  std::string programs;   // the folder of VOLAN and the other programs
  std::string tools;      // the folder of volan-print, volan-picture, volan-draft
  std::string font_file;  // the console font the page draws with
  // With --loom: the loom.conf the sessions weave on, the loom the server's
  // (a page never names a device), and the file whose lock one session at
  // a time holds while it drives the loom. "": the sessions drive no loom.
  std::string loom_config;
  std::string loom_lock;
  int max_sessions = 8;
  // The browsers' folders the server holds at most: past them no new one is
  // made (none is removed to make room), so a page with the key cannot fill
  // the disk with folders.
  std::size_t max_folders = 100;
  // The bytes a weaver's folder may hold: an upload past them is refused.
  long long folder_limit = 256LL << 20;
  std::chrono::seconds reconnect_time{60};  // a closed page's session waits this long
  std::chrono::seconds idle_time{3600};     // a session without a key this long ends
  // A browser's folder unused this long is removed.
  std::chrono::seconds keep_time{std::chrono::hours(24 * 90)};
  // What each session's processes may use.
  std::size_t memory_bytes = std::size_t{1} << 30;
  unsigned long cpu_seconds = 3600;
  unsigned long open_files = 64;
  std::size_t file_bytes = std::size_t{64} << 20;
};

inline constexpr std::size_t longest_upload = 4 << 20;

// The default folder: $XDG_DATA_HOME/volan/web, else ~/.local/share/volan/web.
std::string default_session_folder();
// A random key of 128 bits as 32 hexadecimal digits; "" when the system
// gives no random bytes.
std::string random_key();

}  // namespace volan::web
