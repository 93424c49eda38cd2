// The serial line (termios) and the TCP connection under a loom's driver.
#include "loom/link.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "os/capitals.h"

namespace volan::loom {

namespace {

speed_t speed_of(int baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    default:
      return B9600;
  }
}

// Raw bytes at the loom's speed, parity, data and stop bits; no flow
// control, no modem lines waited for. VMIN 1 with the descriptor
// non-blocking: a read with nothing there fails with EAGAIN, while 0 means
// the line hung up (VMIN 0 would return 0 for both).
int set_line(int fd, const LinkSettings& s) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return errno;
  cfmakeraw(&t);
  cfsetispeed(&t, speed_of(s.baud));
  cfsetospeed(&t, speed_of(s.baud));
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= (s.data_bits == 7 ? CS7 : CS8) | CLOCAL | CREAD;
  if (s.parity != 'N') t.c_cflag |= PARENB;
  if (s.parity == 'O') t.c_cflag |= PARODD;
  if (s.stop_bits == 2) t.c_cflag |= CSTOPB;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &t) != 0) return errno;
  tcflush(fd, TCIOFLUSH);  // what waited from before is not this session's
  return 0;
}

}  // namespace

std::string where_of(const Config& c) {
  if (link_settings(c).tcp)
    return c.host + ":" + std::to_string(c.port != 0 ? c.port : link_settings(c).default_port);
  return c.device;
}

std::string not_answering(const Config& c, std::string_view why) {
  std::string where = where_of(c);
  if (where.empty()) return "THE LOOM IS NOT ANSWERING: " + std::string(why);
  return "THE LOOM IS NOT ANSWERING ON " + where + ": " + std::string(why);
}

std::variant<Link, std::string> Link::open(const Config& c) {
  LinkSettings s = link_settings(c);
  if (s.tcp) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string port = std::to_string(c.port != 0 ? c.port : s.default_port);
    if (int e = getaddrinfo(c.host.c_str(), port.c_str(), &hints, &found); e != 0)
      return not_answering(c, os::upper(gai_strerror(e)));
    int error = ECONNREFUSED;
    for (addrinfo* a = found; a; a = a->ai_next) {
      os::Fd fd(
          socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
      if (!fd) {
        error = errno;
        continue;
      }
      int one = 1;
      setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      if (connect(fd.get(), a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
        bool connecting = errno == EINPROGRESS;
        freeaddrinfo(found);
        return Link(c, std::move(fd), true, connecting);
      }
      error = errno;
    }
    freeaddrinfo(found);
    return not_answering(c, os::reason(error));
  }
  if (c.device.empty()) return not_answering(c, "NO DEVICE IS SET");
  os::Fd fd(::open(c.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return not_answering(c, os::reason(errno));
  if (!isatty(fd.get())) return not_answering(c, "IT IS NOT A SERIAL DEVICE");
  // Another program holding the line (another weaving session) makes it busy.
  if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return not_answering(c, os::reason(EBUSY));
  ioctl(fd.get(), TIOCEXCL);
  if (int e = set_line(fd.get(), s); e != 0) return not_answering(c, os::reason(e));
  return Link(c, std::move(fd), false, false);
}

std::optional<std::string> Link::finish_connecting() {
  pollfd p{fd_.get(), POLLOUT, 0};
  if (::poll(&p, 1, 0) <= 0) return std::nullopt;
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd_.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error != 0) return not_answering(config_, os::reason(error));
  connecting_ = false;
  return std::nullopt;
}

std::optional<std::string> Link::flush() {
  if (connecting_) {
    if (auto lost = finish_connecting()) return lost;
    if (connecting_) return std::nullopt;
  }
  while (!unsent_.empty()) {
    ssize_t n = tcp_ ? ::send(fd_.get(), unsent_.data(), unsent_.size(), MSG_NOSIGNAL)
                     : ::write(fd_.get(), unsent_.data(), unsent_.size());
    if (n > 0) {
      unsent_.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return not_answering(config_, os::reason(n < 0 ? errno : EIO));
  }
  return std::nullopt;
}

std::optional<std::string> Link::write(std::string_view bytes) {
  unsent_.append(bytes);
  return flush();
}

Link::Read Link::read_available() {
  Read r;
  if (auto lost = flush()) {
    r.lost = lost;
    return r;
  }
  if (connecting_) return r;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
    if (n > 0) {
      r.bytes.append(buffer, static_cast<std::size_t>(n));
      if (r.bytes.size() >= 65536) break;  // the rest at the next call
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The end of a connection, or a device gone (unplugged: EIO, ENODEV).
    std::string why = n != 0 ? os::reason(errno)
                      : tcp_ ? std::string("THE CONNECTION WAS CLOSED")
                             : std::string("THE DEVICE WAS DISCONNECTED");
    r.lost = not_answering(config_, why);
    break;
  }
  return r;
}

}  // namespace volan::loom
