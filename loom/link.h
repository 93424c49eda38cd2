// The line to the loom: a serial device opened raw at the loom's own speed,
// parity and stop bits, or a TCP connection (the Compu-Dobby IV on the
// network). Never blocks: reads take what has come, writes that the line
// cannot take yet wait in the link and go with the next call.
#pragma once

#include <sys/socket.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "loom/driver.h"
#include "os/posix.h"

namespace volan::loom {

// Where the loom is, as the faults name it: the device, or host:port.
std::string where_of(const Config&);

// The suite's words for a loom that cannot be reached.
std::string not_answering(const Config&, std::string_view why);

class Link {
 public:
  // Opens the device (O_NOCTTY, O_CLOEXEC, non-blocking, held exclusively)
  // or starts the connection; a refusal is the whole line the screen shows
  // ("THE LOOM IS NOT ANSWERING ON /dev/ttyUSB0: NO SUCH FILE OR DIRECTORY").
  static std::variant<Link, std::string> open(const Config&);

  struct Read {
    std::string bytes;                // what the loom sent since
    std::optional<std::string> lost;  // why the link is gone (the whole line)
  };
  Read read_available();
  // Sends the bytes (what the line cannot take now waits): nullopt, or why
  // the link is gone (the whole line).
  std::optional<std::string> write(std::string_view bytes);

  // The descriptor, or -1 while the host's name is looked up.
  int fd() const { return fd_.get(); }
  // Whether bytes wait to be sent (a TCP connection still being made).
  bool sending() const { return !unsent_.empty() || connecting_; }
  // A TCP connection not made yet; and, of that, the host's name still
  // being looked up (on a thread of its own: a slow name server never
  // holds the screen).
  bool connecting() const { return connecting_; }
  bool looking_up() const { return lookup_ != nullptr; }

  struct Address {  // one the host's name gave
    int family, socktype, protocol;
    sockaddr_storage address;
    socklen_t length;
  };
  struct Lookup;

 private:
  Link(Config c, os::Fd fd, bool tcp, bool connecting)
      : config_(std::move(c)), fd_(std::move(fd)), tcp_(tcp), connecting_(connecting) {}
  std::optional<std::string> flush();
  std::optional<std::string> finish_connecting();
  // Starts a connection to the next address that takes one; why none did.
  std::optional<std::string> connect_next(int error);

  Config config_;
  os::Fd fd_;
  bool tcp_ = false;
  bool connecting_ = false;
  std::string unsent_;
  std::vector<Address> addresses_;  // to try if the connection under way fails
  std::shared_ptr<Lookup> lookup_;
};

}  // namespace volan::loom
