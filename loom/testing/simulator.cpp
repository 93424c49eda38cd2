#include "loom/testing/simulator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "loom/line_protocol.h"

namespace volan::loom::testing {

Shed shed(std::string_view ones) {
  Shed s;
  for (char c : ones) s.push_back(c == '1');
  return s;
}

std::string text_of(const Shed& s) {
  std::string t;
  for (bool b : s) t += b ? '1' : '0';
  return t;
}

namespace {

Shed from_bits(std::uint64_t word, int harnesses) {
  Shed s(static_cast<std::size_t>(harnesses), false);
  for (int i = 0; i < harnesses && i < 64; ++i) s[static_cast<std::size_t>(i)] = (word >> i) & 1;
  return s;
}

}  // namespace

SimulatedLoom::SimulatedLoom(Kind kind, int harnesses, std::string device, bool tcp)
    : kind_(kind), harnesses_(harnesses), device_(std::move(device)), tcp_(tcp) {
  open_line();
}

SimulatedLoom::~SimulatedLoom() {
  stop_background();
  close_line();
}

Config SimulatedLoom::config() const {
  Config c;
  c.kind = kind_;
  c.harnesses = harnesses_;
  if (tcp_) {
    c.host = "127.0.0.1";
    c.port = port_;
  } else {
    c.device = device_;
  }
  return c;
}

void SimulatedLoom::open_line() {
  if (tcp_) {
    listener_.reset(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    int one = 1;
    setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    if (bind(listener_.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listener_.get(), 1) != 0)
      throw std::runtime_error("the simulated loom cannot listen");
    socklen_t length = sizeof a;
    getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
    return;
  }
  master_.reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (!master_ || grantpt(master_.get()) != 0 || unlockpt(master_.get()) != 0)
    throw std::runtime_error("the simulated loom has no pseudo-terminal");
  termios t{};
  tcgetattr(master_.get(), &t);
  cfmakeraw(&t);  // no echo, no line ends changed, before the host opens it
  tcsetattr(master_.get(), TCSANOW, &t);
  std::error_code ignored;
  std::filesystem::remove(device_, ignored);
  std::filesystem::create_symlink(ptsname(master_.get()), device_);
}

void SimulatedLoom::close_line() {
  master_.reset();
  listener_.reset();
  if (!tcp_) {
    std::error_code ignored;
    std::filesystem::remove(device_, ignored);
  }
}

void SimulatedLoom::unplug() {
  std::lock_guard lock(mutex_);
  close_line();
  in_.clear();
  greeted_ = down_ = asked_ = energised_ = told_closed_ = false;
  closed_ = true;
  pending_.reset();
  high_.reset();
}

void SimulatedLoom::plug() {
  std::lock_guard lock(mutex_);
  open_line();
}

void SimulatedLoom::say(std::string_view bytes) {
  if (!master_ || bytes.empty()) return;
  os::write_all_waiting(master_.get(), bytes);
}

void SimulatedLoom::send_junk(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  say(bytes);
}

void SimulatedLoom::set_silent(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

void SimulatedLoom::record(Shed s, bool allowed) {
  if (!allowed) ++refused_;
  lifts_.push_back(std::move(s));
}

std::vector<Shed> SimulatedLoom::lifts() const {
  std::lock_guard lock(mutex_);
  return lifts_;
}
int SimulatedLoom::refused() const {
  std::lock_guard lock(mutex_);
  return refused_;
}
bool SimulatedLoom::stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}
std::string SimulatedLoom::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

bool SimulatedLoom::pump() {
  std::lock_guard lock(mutex_);
  return pump_locked();
}

bool SimulatedLoom::pump_locked() {
  if (tcp_ && listener_ && !master_) {
    int fd = accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return false;
    master_.reset(fd);
  }
  if (!master_) return false;
  std::string bytes;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(master_.get(), buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && tcp_) master_.reset();  // the host closed: wait for the next connection
    break;                                // EAGAIN, or EIO while no one holds the pty's other end
  }
  if (bytes.empty()) return false;
  received_ += bytes;
  if (!silent_) handle(bytes);
  return true;
}

void SimulatedLoom::handle(std::string_view bytes) {
  in_.append(bytes);
  auto take_line = [&](char end) -> std::optional<std::string> {
    auto at = in_.find(end);
    if (at == std::string::npos) return std::nullopt;
    std::string line = in_.substr(0, at);
    in_.erase(0, at + 1);
    return line;
  };
  switch (kind_) {
    case Kind::none:
      in_.clear();
      break;
    case Kind::avl_cd1:
    case Kind::avl_cd2:
      while (!in_.empty()) {
        auto at = in_.find_first_of(std::string("\x03\x07", 2));
        if (at == std::string::npos) break;
        std::string m = in_.substr(0, at + 1);
        in_.erase(0, at + 1);
        if (m == std::string("\x0f\x03")) {
          greeted_ = true;
          say("\x7f\x03");
        } else if (m == std::string("\x0f\x07")) {
          stopped_ = true;
        } else if (m.back() == '\x07') {
          std::uint64_t word = 0;
          for (std::size_t i = 0; i + 1 < m.size(); ++i) {
            auto c = static_cast<unsigned char>(m[i]);
            int group = (c >> 4) - 1;
            if (group >= 0 && group < 16) word |= std::uint64_t{c & 0xfu} << (4 * group);
          }
          record(from_bits(word, harnesses_), down_);
        }
      }
      break;
    case Kind::avl_cd4:
      while (auto line = take_line('\r')) {
        const std::string& m = *line;
        if (m.empty()) {
          char greeting[96];
          std::snprintf(greeting, sizeof greeting,
                        "<Compu-Dobby IV, %dH, Pos Dobby, HW A.1, FW 0.1.0>\n\r<Password:>",
                        harnesses_);
          say(greeting);
        } else if (m == "chico") {
          greeted_ = true;
          say("<ready>");
        } else if (m == "clear") {
          // An empty lift is a clear alone; a pick after it fills it in.
          record(Shed(static_cast<std::size_t>(harnesses_), false), down_);
          say("<ready>");
        } else if (m.starts_with("pick ")) {
          Shed s(static_cast<std::size_t>(harnesses_), false);
          std::size_t i = 5;
          while (i < m.size()) {
            int h = 0;
            while (i < m.size() && m[i] >= '0' && m[i] <= '9') h = h * 10 + (m[i++] - '0');
            if (h >= 1 && h <= harnesses_) s[static_cast<std::size_t>(h - 1)] = true;
            if (i < m.size()) ++i;
          }
          if (!lifts_.empty())
            lifts_.back() = s;
          else
            record(s, down_);
          say("<ready>");
        } else if (m == "close") {
          stopped_ = true;
          say("<ready>");
        } else {
          say("<what>");
        }
      }
      break;
    case Kind::seguin:
      while (auto line = take_line('\r')) {
        const std::string& m = *line;
        if (m == "=Q") {
          greeted_ = true;
          say(error_ ? "=s9\r" : "=s1\r");
        } else if (m.starts_with("=C")) {
          if (auto w = hex_value(m.substr(2))) {
            record(from_bits(*w, harnesses_), true);
            char reply[16];
            std::snprintf(reply, sizeof reply, "=c%08x\r", *w);
            say(reply);
          }
        } else if (m == "=U0" || m == "=U1") {
          weaving_ = m == "=U0";
          say(weaving_ ? "=u0\r" : "=u1\r");
        } else if (m == "=V") {
          say("=v001\r");
        }
      }
      break;
    case Kind::toika: {
      std::size_t n = static_cast<std::size_t>(harnesses_ / 8);
      while (n > 0 && in_.size() >= n) {
        std::string b = in_.substr(0, n);
        in_.erase(0, n);
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(harnesses_); ++i) {
          auto byte = static_cast<unsigned char>(b[n - 1 - i / 8]);
          if (byte & (0x80 >> (i % 8))) word |= std::uint64_t{1} << i;
        }
        record(from_bits(word, harnesses_), asked_);
        asked_ = false;
      }
      break;
    }
    case Kind::leclerc:
      for (;;) {
        if (in_.empty()) break;
        if (in_[0] != '\x1b') {
          in_.erase(0, 1);
          continue;
        }
        if (in_.size() < 2) break;
        // "I" carries four bytes of any value; the others end at CR.
        std::size_t end = in_[1] == 'I' ? 6 : in_.find('\r');
        if (end == std::string::npos || in_.size() <= end) break;
        std::string m = in_.substr(0, end + 1);
        in_.erase(0, end + 1);
        char code = m[1];
        if (code == 'Q') {
          greeted_ = true;
          unsigned char state = static_cast<unsigned char>((energised_ ? 1 : 0) |
                                                           (closed_ ? 4 : 0) | (error_ ? 8 : 0));
          say(std::string("\x1bS", 2) + static_cast<char>(state) + "\r");
        } else if (code == 'I') {
          std::uint64_t word = 0;
          for (int i = 0; i < 4; ++i)
            word |= std::uint64_t{static_cast<unsigned char>(m[2 + static_cast<std::size_t>(i)])}
                    << (8 * i);
          pending_ = from_bits(word, harnesses_);
        } else if (code == 'E') {
          record(pending_.value_or(Shed(static_cast<std::size_t>(harnesses_), false)),
                 closed_ && !energised_ && !error_);
          energised_ = true;
        } else if (code == 'R') {
          if (!closed_) ++refused_;  // released while the shed is open
          energised_ = false;
          error_ = false;
          stopped_ = true;
        }
      }
      break;
    case Kind::arm_patronic:
      while (auto line = take_line('\r')) {
        const std::string& m = *line;
        if (m == "M)D14.50K0AB") {
          greeted_ = true;
          say("\r\r");
        } else if (m == "M)D14.50K0") {
          stopped_ = true;
        } else if (m.starts_with("M)D14.54K0")) {
          high_ = hex_value(m.substr(10));
        } else if (m.starts_with("M)D14.52K0") && high_) {
          auto low = hex_value(m.substr(10));
          unsigned word24 = (*high_ << 16) | low.value_or(0);
          Shed s(static_cast<std::size_t>(harnesses_), false);
          for (int k = 0; k < harnesses_ && k < 24; ++k)
            s[static_cast<std::size_t>(k)] = (word24 >> (23 - k)) & 1;
          record(s, greeted_ && !asked_);
          asked_ = true;  // waiting for the weaver
          high_.reset();
          say("\r\r");
        }
      }
      break;
    case Kind::arm_designer:
      while (in_.size() >= 4) {
        if (in_[0] != '\x02') {
          in_.erase(0, 1);
          continue;
        }
        std::uint32_t word = 0;
        for (int i = 0; i < 3; ++i)
          word |= std::uint32_t{static_cast<unsigned char>(in_[1 + static_cast<std::size_t>(i)])}
                  << (8 * i);
        in_.erase(0, 4);
        Shed s(static_cast<std::size_t>(harnesses_), false);
        for (int k = 0; k < harnesses_ && k < 24; ++k)
          s[static_cast<std::size_t>(k)] = (word >> (harnesses_ - 1 - k)) & 1;
        record(s, closed_ && told_closed_);
      }
      break;
  }
}

void SimulatedLoom::weave_pick() {
  std::lock_guard lock(mutex_);
  if (silent_) return;
  switch (kind_) {
    case Kind::none:
      break;
    case Kind::avl_cd1:
    case Kind::avl_cd2:
      // The treadle raised (the loom takes the solenoids), then lowered:
      // the arms down ask for the next pick.
      if (down_) say("\x61\x03");
      say("\x62\x03");
      down_ = true;
      break;
    case Kind::avl_cd4:
      if (down_) say("<up>");
      say("<down>");
      down_ = true;
      break;
    case Kind::seguin:
      say(error_ ? "=sd\r" : "=s5\r");
      break;
    case Kind::toika:
      say(weaving_ ? "\x01" : "\x02");
      asked_ = true;
      break;
    case Kind::leclerc:
      if (energised_) {
        energised_ = false;
        closed_ = true;
        say("\x1b"
            "C\r");
      }
      break;
    case Kind::arm_patronic:
      if (asked_) {
        asked_ = false;
        say("Q");
      }
      break;
    case Kind::arm_designer:
      if (told_closed_) say("0");
      say("1");
      told_closed_ = true;
      closed_ = true;
      break;
  }
}

void SimulatedLoom::press_direction(bool weaving) {
  std::lock_guard lock(mutex_);
  weaving_ = weaving;
  if (kind_ == Kind::seguin) say(weaving ? "=u0\r" : "=u1\r");
}

void SimulatedLoom::raise_error(std::string_view text) {
  std::lock_guard lock(mutex_);
  error_ = true;
  switch (kind_) {
    case Kind::seguin:
      say("=s9\r");
      break;
    case Kind::avl_cd4:
      say("<error " + std::string(text) + ">");
      break;
    case Kind::leclerc:
      energised_ = false;
      say("\x1bT\r");
      break;
    default:
      break;
  }
}

void SimulatedLoom::clear_error() {
  std::lock_guard lock(mutex_);
  error_ = false;
  if (kind_ == Kind::seguin) say("=s1\r");
}

void SimulatedLoom::start_background() {
  if (running_) return;
  running_ = true;
  thread_ = std::thread([this] {
    while (running_) {
      int fd;
      {
        std::lock_guard lock(mutex_);
        pump_locked();
        fd = master_ ? master_.get() : listener_.get();
      }
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, fd >= 0 ? 1 : 0, 10);
    }
  });
}

void SimulatedLoom::stop_background() {
  if (!running_) return;
  running_ = false;
  thread_.join();
}

bool exchange(Session& session, SimulatedLoom& loom,
              const std::function<void(const Event&)>& on_event, const std::function<bool()>& done,
              std::chrono::milliseconds deadline) {
  auto until = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    for (const auto& e : session.poll()) on_event(e);
    loom.pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    pollfd p{session.fd(), POLLIN, 0};
    ::poll(&p, session.fd() >= 0 ? 1 : 0, 20);
  }
}

void Weaver::on_event(const Event& e) {
  events.push_back(e);
  int n = static_cast<int>(picks.size());
  switch (e.type) {
    case Event::want_pick:
      index = ((index + (weaving ? 1 : -1)) % n + n) % n;
      begin();
      break;
    case Event::weave_direction:
      weaving = true;
      break;
    case Event::unweave_direction:
      weaving = false;
      break;
    default:
      break;
  }
}

bool Weaver::until_ready(SimulatedLoom& loom) {
  Kind k = session.config().kind;
  bool handshake = k != Kind::toika && k != Kind::arm_designer && k != Kind::none;
  return exchange(
      session, loom, [this](const Event& e) { on_event(e); },
      [&] { return session.connected() && (!handshake || session.answered()); });
}

bool Weaver::weave_until(SimulatedLoom& loom, std::size_t count) {
  for (std::size_t pick = loom.lifts().size() + 1; pick <= count; ++pick) {
    loom.weave_pick();
    if (!until_lifts(loom, pick)) return false;
  }
  return true;
}

bool Weaver::until_lifts(SimulatedLoom& loom, std::size_t count) {
  if (!exchange(
          session, loom, [this](const Event& e) { on_event(e); },
          [&] { return loom.lifts().size() >= count; }))
    return false;
  // A lift may come in more than one command (a Compu-Dobby IV's clear,
  // then its pick): on until two rounds pass with nothing for the loom.
  int quiet = 0;
  for (int round = 0; round < 500 && quiet < 2; ++round) {
    for (const auto& e : session.poll()) on_event(e);
    quiet = loom.pump() ? 0 : quiet + 1;
    pollfd p{session.fd(), POLLIN, 0};
    ::poll(&p, session.fd() >= 0 ? 1 : 0, 5);
  }
  return true;
}

}  // namespace volan::loom::testing
