// The browser front end: what one typed key costs between the program and
// volan-web. A program runs on the web front end at one end of a socket
// pair, this benchmark plays the server at the other: it sends a key frame
// and waits for the screen frame the key causes (a character typed into the
// question's line, then Backspace, over and over). Measured for the menu
// (80 columns) and the two-shuttle designer (40 columns), as the weaver
// sees them: the time from the key sent to its whole frame received, and
// the bytes of that frame.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/front/printer.h"
#include "console/front/programs.h"
#include "console/front/web.h"
#include "console/front/web_protocol.h"
#include "menu/volan.h"
#include "suite/suite.h"
#include "twoshuttle/duoweft.h"

namespace {

using volan::Key;
namespace web = volan::web;

// The program's side: its own thread, as its own process would be.
class Session {
 public:
  explicit Session(void (*program)(volan::Console&)) {
    signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) throw std::runtime_error("socketpair");
    server_ = fds[0];
    program_fd_ = fds[1];
    thread_ = std::thread([this, program] {
      volan::Printer printer;
      volan::ProgramFolder programs{"/nonexistent/"};
      volan::WebFrontEnd front(program_fd_, nullptr, "", printer, programs);
      volan::Console con(front, volan::suite::console_policy(), volan::Screen{}, 0);
      try {
        program(con);
      } catch (...) {
        // The channel closed: the program ends, as it would under volan-web.
      }
    });
  }
  ~Session() {
    close(server_);
    thread_.join();
    close(program_fd_);
  }

  void send(const Key& key) {
    std::string f = web::encode_key(key);
    if (write(server_, f.data(), f.size()) != static_cast<ssize_t>(f.size()))
      throw std::runtime_error("write");
  }

  // The screen after the next update (the bell and offers passed over);
  // the update's bytes on the channel, the length in front, in `bytes`.
  web::ScreenFrame next_screen(std::size_t& bytes) {
    std::string payload;
    for (;;) {
      web::FrameReader::Result r;
      while ((r = reader_.next(payload)) == web::FrameReader::Result::more) {
        char buf[8192];
        ssize_t n = read(server_, buf, sizeof buf);
        if (n <= 0) throw std::runtime_error("the program closed the channel");
        reader_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
      }
      if (r == web::FrameReader::Result::bad) throw std::runtime_error("bad frame");
      if (web::is_update(payload)) {
        if (!web::apply_update(payload, screen_)) throw std::runtime_error("bad update");
        bytes = payload.size() + web::length_bytes;
        return *screen_;
      }
    }
  }

  // Frames until one shows `text` (the question the keys are typed at).
  void wait_for(const std::string& text) {
    std::size_t bytes = 0;
    for (;;) {
      web::ScreenFrame s = next_screen(bytes);
      std::string characters;
      for (std::size_t i = 0; i < s.data.size(); i += s.cell_bytes()) characters += s.data[i];
      if (characters.find(text) != std::string::npos) return;
    }
  }

 private:
  int server_ = -1, program_fd_ = -1;
  std::thread thread_;
  web::FrameReader reader_;
  std::optional<web::ScreenFrame> screen_;
};

void type(Session& s, const std::string& line) {
  for (char c : line) s.send({Key::character, static_cast<std::uint8_t>(c)});
  s.send({Key::enter});
}

void key_to_frame(benchmark::State& state, Session& session, int width) {
  std::size_t bytes = 0, total = 0;
  bool typed = false;
  for (auto _ : state) {
    session.send(typed ? Key{Key::backspace} : Key{Key::character, '7'});
    web::ScreenFrame f = session.next_screen(bytes);
    if (f.columns != width) state.SkipWithError("the screen is not of the width measured");
    total += bytes;
    typed = !typed;
  }
  state.counters["frame_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(total));
}

void BM_KeyToFrameMenu(benchmark::State& state) {
  Session session(volan::menu::run_volan);
  session.wait_for("ENTER YOUR SELECTED NUMBER? ");
  key_to_frame(state, session, 80);
}
BENCHMARK(BM_KeyToFrameMenu)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The designer with its colours chosen and the design drawn, asking for
// the first row's blocks.
void BM_KeyToFrameDesigner(benchmark::State& state) {
  Session session(volan::twoshuttle::run_duoweft);
  session.wait_for("Enter one repeat");
  type(session, "ABCBA");
  type(session, "1");
  type(session, "14");
  session.wait_for("Which blocks do you want colored? ");
  key_to_frame(state, session, 40);
}
BENCHMARK(BM_KeyToFrameDesigner)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
