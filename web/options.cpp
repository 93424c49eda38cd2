#include "web/options.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace volan::web {

std::string default_session_folder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return std::string(data) + "/volan/web";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/volan/web";
}

std::string random_key() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";
    got += static_cast<std::size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) key += {digits[b >> 4], digits[b & 15]};
  return key;
}

}  // namespace volan::web
