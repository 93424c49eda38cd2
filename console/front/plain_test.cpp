#include "console/front/plain.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "console/console.h"
#include "suite/suite.h"

namespace volan {
namespace {

// Runs a program on the plain front end with `typed` as its input and
// returns everything it wrote.
std::string transcript(const std::function<void(Console&)>& program, const std::string& typed) {
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(write(in[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  close(in[1]);
  {
    Printer printer;
    ProgramFolder programs("");
    PlainFrontEnd front(in[0], out[1], printer, programs);
    Console con(front, suite::console_policy(), Screen{}, 0);
    try {
      program(con);
    } catch (const ProgramExit&) {
    }
  }
  close(out[1]);
  close(in[0]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, n);
  close(out[0]);
  return text;
}

TEST(PlainFrontEnd, ReadsLikeATranscript) {
  std::string text = transcript(
      [](Console& con) {
        float x;
        con.print_items({"TITLE"});
        con.print_items({""});
        con.input_values("FIRST", true, {&x});
        con.print_items({""});
        con.print_items({"AFTER AN EMPTY LINE"});
        con.input_values("SECOND", true, {&x});
        con.end_program();
      },
      "1\nabc\n2\n");
  EXPECT_EQ(text,
            "TITLE\n\nFIRST? 1\n\nAFTER AN EMPTY LINE\nSECOND? abc\nPLEASE TYPE A NUMBER\n"
            "SECOND? 2\n");
}

// The cell screen's rows are written as text, as the text screen's are:
// through a question and scrolling; each change of screen starts a new page
// after an empty line, and no row is lost to it.
TEST(PlainFrontEnd, TheCellScreenReadsLikeATranscriptToo) {
  std::string text = transcript(
      [](Console& con) {
        std::string name;
        con.print_items({"MENU"});
        con.use_cell_screen();
        con.set_rgb({240, 230, 200}, {0, 0, 128});
        con.print_items({"DRAFT"});
        con.input_values("NAME", true, {&name});
        for (int i = 1; i <= 30; ++i) con.print_items({"PICK", num(static_cast<float>(i))});
        con.use_text_screen();
        con.print_items({"BACK"});
        con.end_program();
      },
      "ROSE\n");
  std::string picks;
  for (int i = 1; i <= 30; ++i) picks += "PICK " + std::to_string(i) + "\n";
  EXPECT_EQ(text, "MENU\n\nDRAFT\nNAME? ROSE\n" + picks + "\nMENU\nBACK\n");
}

TEST(PlainFrontEnd, NoLineIsLostToScrolling) {
  std::string text = transcript(
      [](Console& con) {
        for (int i = 1; i <= 60; ++i) con.print_items({"LINE", num(static_cast<float>(i))});
        std::string s;
        con.input_values("", true, {&s});
      },
      "");
  std::string expected;
  for (int i = 1; i <= 60; ++i) expected += "LINE " + std::to_string(i) + "\n";
  EXPECT_EQ(text, expected + "? ");
}

TEST(PlainFrontEnd, IdenticalAndFullRowsAreAllWritten) {
  std::string text = transcript(
      [](Console& con) {
        for (int i = 0; i < 40; ++i) con.print_items({std::string(170, 'X'), semi, chr(13), semi});
        con.end_program();
      },
      "");
  std::string row = std::string(80, 'X') + "\n";
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += row + row + "XXXXXXXXXX\n";
  EXPECT_EQ(text, expected);
}

// Keys a program waits for come from the input as a terminal would send
// them, mixed with typed lines; a mouse press names the display's cell, in
// 40 columns too; an Escape alone at the end is the Escape key.
TEST(PlainFrontEnd, KeysAmongLinesAsATerminalSendsThem) {
  std::vector<Key> got;
  std::string line;
  ProgramExit::Kind end = ProgramExit::ended;
  transcript(
      [&](Console& con) {
        try {
          got.push_back(con.read_key());
          got.push_back(con.read_key());
          con.input_values("NAME", true, {&line});
          got.push_back(con.read_key());
          con.port_write(mode_control_port, 8);  // 40 columns
          got.push_back(con.read_key());
          got.push_back(con.read_key());
          got.push_back(con.read_key());
          got.push_back(con.read_key());
        } catch (const ProgramExit& e) {
          end = e.kind;
        }
      },
      "\x1b[B\x1b[<0;12;5MROSE\n\x1b[21~\x1b[<0;21;4M\x1b[Z\rx\x1b");
  std::vector<Key> expected = {
      {Key::down},
      {.kind = Key::mouse, .button = Key::Mouse::left, .row = 5, .column = 12},
      {Key::function, 0, 10},
      {.kind = Key::mouse, .button = Key::Mouse::left, .row = 4, .column = 11},
      {Key::back_tab},
      {Key::enter},
      {Key::character, 'x'},
  };
  EXPECT_EQ(got, expected);
  EXPECT_EQ(line, "ROSE");
  EXPECT_EQ(end, ProgramExit::ended);

  got.clear();
  transcript(
      [&](Console& con) {
        try {
          got.push_back(con.read_key());
          con.read_key();
        } catch (const ProgramExit& e) {
          end = e.kind;
        }
      },
      "\x1b");
  EXPECT_EQ(got, std::vector<Key>{Key{Key::escape}});
  EXPECT_EQ(end, ProgramExit::input_closed);
}

TEST(PlainFrontEnd, TypedCharactersBecomeCodePage437) {
  std::string got;
  transcript([&](Console& con) { con.input_values("", true, {&got}); },
             std::string("caf\xc3\xa9 \xe2\x82\xac\x01\x00z\r\n", 12));
  EXPECT_EQ(got, "caf\x82 ?z");
}

// Standard input and output that another program sharing them (a shell's
// terminal) has left non-blocking: a line typed a moment later is still
// read, and a transcript taken slowly still arrives whole. The program
// ended at once, as if the input had closed, and a full output failed.
TEST(PlainFrontEnd, StreamsLeftNonBlockingAreWaitedOn) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  fcntl(in[0], F_SETFL, O_NONBLOCK);
  fcntl(out[1], F_SETFL, O_NONBLOCK);
  fcntl(out[1], F_SETPIPE_SZ, 4096);
  auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
  auto typist = std::async(std::launch::async, [&] {
    pause();
    EXPECT_EQ(write(in[1], "7\n", 2), 2);
    close(in[1]);
  });
  auto reader = std::async(std::launch::async, [&] {
    pause();
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, n);
    return text;
  });
  std::string got;
  int failed = 0;
  {
    Printer printer;
    ProgramFolder programs("");
    PlainFrontEnd front(in[0], out[1], printer, programs);
    Console con(front, suite::console_policy(), Screen{}, 0);
    try {
      for (int i = 1; i <= 1000; ++i) con.print_items({"LINE", num(static_cast<float>(i))});
      con.input_values("", true, {&got});
      con.end_program();
    } catch (const ProgramExit&) {
    } catch (const OutputFailed& e) {
      failed = e.error;
    }
  }
  close(out[1]);
  typist.get();
  std::string text = reader.get();
  close(in[0]);
  close(out[0]);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(got, "7");
  std::string expected;
  for (int i = 1; i <= 1000; ++i) expected += "LINE " + std::to_string(i) + "\n";
  EXPECT_EQ(text, expected + "? 7\n");
}

// A terminal that takes no control sequences (TERM=dumb) echoes each line
// as it is typed: the transcript goes on below it instead of writing the
// answer again. Every answer stood twice, the second on a line of its own.
TEST(PlainFrontEnd, AnAnswerTheTerminalEchoedIsNotWrittenAgain) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  auto shown = std::async(std::launch::async, [&] {
    std::string bytes;
    bool typed = false;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (bytes.find("AFTER") == std::string::npos && std::chrono::steady_clock::now() < give_up) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) bytes.append(buf, static_cast<size_t>(n));
      if (!typed && bytes.find("FIRST? ") != std::string::npos) {
        typed = true;
        EXPECT_EQ(write(master, "ab\r", 3), 3);
      }
    }
    return bytes;
  });
  std::string got;
  {
    Printer printer;
    ProgramFolder programs("");
    PlainFrontEnd front(slave, slave, printer, programs);
    Console con(front, suite::console_policy(), Screen{}, 0);
    con.print_items({"TITLE"});
    con.input_values("FIRST", true, {&got});
    con.print_items({"AFTER"});
    try {
      con.end_program();
    } catch (const ProgramExit&) {
    }
  }
  EXPECT_EQ(shown.get(), "TITLE\r\nFIRST? ab\r\nAFTER\r\n");
  close(master);
  close(slave);
}

}  // namespace
}  // namespace volan
