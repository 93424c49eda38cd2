#include "console/front/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "console/console.h"
#include "suite/suite.h"

namespace volan {
namespace {

// The terminal front end on a pseudo-terminal, with the bytes "typed" on the
// other side.
class OnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads keys up to the end of a line; the characters typed.
  std::string line(TerminalFrontEnd& front) {
    std::string typed;
    for (Key k = front.read_key(screen_); k.kind != Key::enter; k = front.read_key(screen_))
      if (k.kind == Key::character) typed += static_cast<char>(k.ch);
    return typed;
  }

  // What the front end has written to the terminal since last asked.
  std::string written() {
    std::string bytes;
    pollfd p{master_, POLLIN, 0};
    char buf[16384];
    while (poll(&p, 1, 100) > 0) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      bytes.append(buf, static_cast<size_t>(n));
    }
    return bytes;
  }

  int master_ = -1, slave_ = -1;
  Printer printer_;
  ProgramFolder programs_{""};
  Screen screen_;
};

// What was read from the terminal but not used at a switch goes on in the
// handover, in order; a line feed after the Return already used does not
// make a second Return.
TEST_F(OnPty, BytesNotUsedAtASwitchAreHandedOn) {
  struct {
    std::string typed, handed_in, first_line, handed_on;
  } cases[] = {
      {"8\rROSE\r", "", "8", "ROSE\r"},
      {"8\r\nROSE\r\n", "", "8", "ROSE\r\n"},
      {"\r\nX", "8", "8", "X"},
      // Not read yet, the byte typed stays in the terminal, after these.
      {"\xc3", "1\r\xc3\xa9\x1b[", "1", "\xc3\xa9\x1b["},
  };
  for (const auto& c : cases) {
    TerminalFrontEnd front(slave_, slave_, nullptr, nullptr, c.handed_in, printer_, programs_);
    type(c.typed);
    EXPECT_EQ(line(front), c.first_line);
    Handover h;
    front.hand_over(h);
    EXPECT_EQ(h.typed_ahead, c.handed_on) << c.first_line;
    tcflush(slave_, TCIFLUSH);
  }
}

// Keys read together are echoed in one frame, once the last of them is
// read: a line typed ahead with its Return is not drawn key by key (the
// program's next frame shows it), and keys that end in bytes making no key
// (an Alt-key here) are drawn before the terminal is waited on.
TEST_F(OnPty, KeysReadTogetherAreEchoedOnceBeforeTheNextWait) {
  TerminalFrontEnd front(slave_, slave_, nullptr, nullptr, "", printer_, programs_);
  Console con(front, suite::console_policy(), Screen{}, 0);
  std::string name;
  type("ROSE\r");
  con.input_values("NAME", true, {&name});
  EXPECT_EQ(name, "ROSE");
  std::string bytes = written();
  EXPECT_NE(bytes.find("NAME? "), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find('R'), std::string::npos) << bytes;

  type("WA\x1bx");
  auto asked = std::async(std::launch::async, [&] { con.input_values("NAME", true, {&name}); });
  bytes.clear();
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (bytes.find("WA") == std::string::npos && std::chrono::steady_clock::now() < give_up)
    bytes += written();
  EXPECT_NE(bytes.find("WA"), std::string::npos) << bytes;
  type("\r");
  ASSERT_EQ(asked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(name, "WA");
}

// A program waiting for keys gets PageUp and mouse presses (in the display's
// columns: two terminal columns to a cell of a 40-column screen), with mouse
// reporting turned on once; typing a line turns it off, and PageUp pages
// back there instead of being a key.
TEST_F(OnPty, KeysForAProgramWithTheMouseOnAndLinesWithItOff) {
  const std::string on = "\x1b[?1000h\x1b[?1006h", off = "\x1b[?1006l\x1b[?1000l";
  TerminalFrontEnd front(slave_, slave_, nullptr, nullptr, "", printer_, programs_);
  screen_.set_width(40);
  type("\x1b[5~\x1b[<0;21;4M\x1b[<65;2;25M");
  EXPECT_EQ(front.read_program_key(screen_), Key{Key::page_up});
  Key press{.kind = Key::mouse, .button = Key::Mouse::left, .row = 4, .column = 11};
  EXPECT_EQ(front.read_program_key(screen_), press);
  Key wheel{.kind = Key::mouse, .button = Key::Mouse::wheel_down, .row = 25, .column = 1};
  EXPECT_EQ(front.read_program_key(screen_), wheel);
  std::string bytes = written();
  EXPECT_EQ(bytes, on);  // once, not at every key

  type("\x1b[5~ab\r");
  EXPECT_EQ(line(front), "ab");
  bytes = written();
  EXPECT_EQ(bytes.find(on), std::string::npos);
  EXPECT_EQ(bytes.rfind(off, 0), 0u) << bytes;
}

// Keys decoded and not used at a switch go on as the bytes that typed them
// (ESC and Return come in one read and decode together), and the mouse is
// off for the next program.
TEST_F(OnPty, KeysNotUsedAtASwitchAreHandedOnAsTyped) {
  TerminalFrontEnd front(slave_, slave_, nullptr, nullptr, "", printer_, programs_);
  type("\x1b[A\x1b\r\x1b[<0;3;4Mz");
  EXPECT_EQ(front.read_program_key(screen_), Key{Key::up});
  EXPECT_EQ(front.read_program_key(screen_), Key{Key::escape});
  written();
  Handover h;
  front.hand_over(h);
  EXPECT_EQ(h.typed_ahead, "\r\x1b[<0;3;4Mz");
  EXPECT_EQ(written(), "\x1b[?1006l\x1b[?1000l");
}

// A signal that comes after the key reader has looked for one, just before
// it waits, ends the wait: here SIGTERM is held back by the reading thread
// until then, so it is pending as the wait begins. The program ended only
// at the next key.
TEST_F(OnPty, AnEndingSignalJustBeforeTheWaitEndsIt) {
  TerminalFrontEnd front(slave_, slave_, nullptr, nullptr, "", printer_, programs_);
  auto read = std::async(std::launch::async, [&] {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);
    raise(SIGTERM);
    return front.read_key(screen_).kind;
  });
  if (read.wait_for(std::chrono::seconds(2)) != std::future_status::ready) type("x");
  EXPECT_EQ(read.get(), Key::interrupt);
  EXPECT_EQ(front.interrupted_status(), 128 + SIGTERM);
}

// A terminal another program has left non-blocking, whose reader falls
// behind (a slow link): every frame still reaches it, written as the
// terminal takes it. Frames beyond what the terminal buffers were lost, and
// the screen stayed wrong until the next full redraw.
TEST_F(OnPty, ANonBlockingTerminalThatFallsBehindGetsEveryFrame) {
  fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
  auto shown = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::string bytes;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (bytes.find("LAST") == std::string::npos && std::chrono::steady_clock::now() < give_up) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) bytes.append(buf, static_cast<size_t>(n));
    }
    return bytes;
  });
  TerminalFrontEnd front(slave_, slave_, nullptr, nullptr, "", printer_, programs_);
  Screen screen;
  for (char ch = 'A'; ch <= 'Z'; ++ch) {
    for (int r = 0; r < screen_rows; ++r)
      for (int c = 0; c < screen.width; ++c) {
        screen.memory[Screen::offset(screen.width, r, c)] = static_cast<std::uint8_t>(ch);
        screen.memory[Screen::offset(screen.width, r, c) + 1] = static_cast<std::uint8_t>(ch % 16);
      }
    front.frame(screen);
  }
  screen.clear();
  for (char ch : std::string("LAST")) screen.put(static_cast<std::uint8_t>(ch));
  front.frame(screen);
  EXPECT_NE(shown.get().find("LAST"), std::string::npos);
}

// A terminal that knows only one of its dimensions reports the other as 0
// (a serial line given only `stty cols 100`): nothing is known to be too
// small there, and the screen is drawn; the one it knows is still checked.
// With 0 rows the request to enlarge the terminal stood instead, whatever
// its size, and with 0 columns and 24 rows the screen ran past the last row.
TEST_F(OnPty, ADimensionTheTerminalDoesNotKnowIsNoReasonToRefuse) {
  struct {
    unsigned short cols, rows;
    bool drawn;
  } cases[] = {{100, 0, true}, {0, 30, true}, {0, 0, true}, {79, 0, false}, {0, 24, false}};
  for (const auto& c : cases) {
    winsize ws{};
    ws.ws_col = c.cols;
    ws.ws_row = c.rows;
    ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &ws), 0);
    std::string bytes;
    {
      TerminalFrontEnd front(slave_, slave_, nullptr, nullptr, "", printer_, programs_);
      Screen screen;
      for (char ch : std::string("HELLO")) screen.put(static_cast<std::uint8_t>(ch));
      front.frame(screen);
      bytes = written();
    }
    EXPECT_EQ(bytes.find("HELLO") != bytes.npos, c.drawn) << c.cols << "x" << c.rows;
    EXPECT_EQ(bytes.find("PLEASE MAKE THE TERMINAL") == bytes.npos, c.drawn)
        << c.cols << "x" << c.rows;
    tcflush(master_, TCIOFLUSH);
  }
}

// The cell screen shown goes on at a switch: the next program's first frame
// of the same cells writes none of them again, and one of the text screen
// draws it whole over them (the sizes differ).
TEST_F(OnPty, TheCellScreenShownGoesOnAtASwitch) {
  winsize ws{};
  ws.ws_col = 120;
  ws.ws_row = 40;
  ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &ws), 0);
  Handover h;
  CellScreen cells({120, 40});
  cells.at(0, 0) = {'N', {0, 0, 128}, {240, 230, 200}};
  {
    TerminalFrontEnd front(slave_, slave_, nullptr, nullptr, "", printer_, programs_);
    EXPECT_EQ(front.window_size(), (CellSize{120, 40}));
    front.frame(cells);
    front.hand_over(h);
  }
  ASSERT_TRUE(h.shown_cells);
  EXPECT_FALSE(h.shown);
  std::optional<Handover> record = parse_handover(format_handover(h));
  ASSERT_TRUE(record && record->shown_cells);
  written();
  {
    TerminalFrontEnd front(slave_, slave_, nullptr, nullptr, "", printer_, programs_);
    front.assume_shown(*record->shown_cells);
    front.frame(cells);
    std::string bytes = written();
    EXPECT_EQ(bytes.find('N'), std::string::npos) << bytes;
    EXPECT_LT(bytes.size(), 20u) << bytes;
    Screen text;
    front.frame(text);
    EXPECT_EQ(written().find("\x1b[0m\x1b[2J"), 0u);
  }
}

}  // namespace
}  // namespace volan
