#include "loom/log.h"

#include <fcntl.h>

#include <cstdio>
#include <ctime>

#include "os/capitals.h"

namespace volan::loom {

std::string log_line(std::chrono::system_clock::time_point when, std::string_view what,
                     std::string_view text, bool bytes) {
  using namespace std::chrono;
  std::time_t seconds = system_clock::to_time_t(when);
  auto millis = duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  std::string line = std::string(stamp) + " " + std::string(what);
  line.append(what.size() < 9 ? 9 - what.size() : 0, ' ');
  line += " ";
  if (!bytes) {
    for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
    return line;
  }
  std::string hex, shown = "\"";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    char h[8];
    std::snprintf(h, sizeof h, "%s%02X", hex.empty() ? "" : " ", c);
    hex += h;
    if (c == '\r')
      shown += "\\r";
    else if (c == '\n')
      shown += "\\n";
    else if (c == '\\' || c == '"')
      shown += std::string("\\") + static_cast<char>(c);
    else if (c >= 0x20 && c < 0x7f)
      shown += static_cast<char>(c);
    else {
      std::snprintf(h, sizeof h, "\\x%02x", c);
      shown += h;
    }
  }
  shown += "\"";
  line += hex;
  if (hex.size() < 24) line.append(24 - hex.size(), ' ');
  line += " " + shown;
  return line;
}

std::variant<LoomLog, std::string> LoomLog::open(const std::string& path) {
  os::Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                   0600));
  if (!fd) return "THE LOOM LOG " + path + " CANNOT BE WRITTEN: " + os::reason(errno);
  return LoomLog(std::move(fd));
}

void LoomLog::write(std::string_view what, std::string_view text, bool bytes) {
  if (!fd_) return;
  // A log that fails (a full disk) is given up rather than stop the weaving.
  if (os::write_all(fd_.get(),
                    log_line(std::chrono::system_clock::now(), what, text, bytes) + "\n") != 0)
    fd_.reset();
}

}  // namespace volan::loom
