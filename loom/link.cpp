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
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "os/capitals.h"

namespace volan::loom {

// A host name's addresses, looked up on a thread that may outlive the link.
struct Link::Lookup {
  std::mutex mutex;
  bool done = false;
  int error = 0;  // getaddrinfo's
  std::vector<Address> addresses;
};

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

std::vector<Link::Address> addresses_of(const addrinfo* found) {
  std::vector<Link::Address> out;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Link::Address address{a->ai_family, a->ai_socktype, a->ai_protocol, {}, a->ai_addrlen};
    std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
    out.push_back(address);
  }
  return out;
}

// getaddrinfo, numeric host or not: its error, the addresses in `out`.
int look_up(const std::string& host, const std::string& port, bool numeric,
            std::vector<Link::Address>& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (numeric ? AI_NUMERICHOST : 0);
  addrinfo* found = nullptr;
  int e = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (e != 0) return e;
  out = addresses_of(found);
  freeaddrinfo(found);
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
    std::string port = std::to_string(c.port != 0 ? c.port : s.default_port);
    Link link(c, os::Fd(), true, true);
    int e = look_up(c.host, port, true, link.addresses_);
    if (e == EAI_NONAME) {
      // A name, not an address: looked up without waiting for it here.
      auto lookup = std::make_shared<Lookup>();
      try {
        std::thread([lookup, host = c.host, port] {
          std::vector<Address> found;
          int error = look_up(host, port, false, found);
          std::lock_guard lock(lookup->mutex);
          lookup->error = error;
          lookup->addresses = std::move(found);
          lookup->done = true;
        }).detach();
      } catch (const std::system_error&) {
        return not_answering(c, os::reason(EAGAIN));
      }
      link.lookup_ = std::move(lookup);
      return link;
    }
    if (e != 0) return not_answering(c, os::upper(gai_strerror(e)));
    if (auto why = link.connect_next(ECONNREFUSED)) return *why;
    return link;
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

std::optional<std::string> Link::connect_next(int error) {
  fd_.reset();
  while (!addresses_.empty()) {
    Address a = addresses_.front();
    addresses_.erase(addresses_.begin());
    os::Fd fd(socket(a.family, a.socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.protocol));
    if (!fd) {
      error = errno;
      continue;
    }
    int one = 1;
    setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&a.address), a.length) == 0 ||
        errno == EINPROGRESS) {
      fd_ = std::move(fd);
      return std::nullopt;
    }
    error = errno;
  }
  return not_answering(config_, os::reason(error));
}

std::optional<std::string> Link::finish_connecting() {
  if (lookup_) {
    int e = 0;
    {
      std::lock_guard lock(lookup_->mutex);
      if (!lookup_->done) return std::nullopt;
      e = lookup_->error;
      addresses_ = std::move(lookup_->addresses);
    }
    lookup_.reset();
    if (e != 0) return not_answering(config_, os::upper(gai_strerror(e)));
    if (auto why = connect_next(ECONNREFUSED)) return why;
  }
  pollfd p{fd_.get(), POLLOUT, 0};
  if (::poll(&p, 1, 0) <= 0) return std::nullopt;
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd_.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error != 0) {
    // Refused there: the host's next address, if it has one.
    if (addresses_.empty()) return not_answering(config_, os::reason(error));
    if (auto why = connect_next(error)) return why;
    return std::nullopt;
  }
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
