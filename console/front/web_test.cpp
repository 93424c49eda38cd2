#include "console/front/web.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "console/front/web_protocol.h"

namespace volan {
namespace {

using web::FrameReader;

// Every payload in a stream of frames; a bad length ends the list.
std::vector<std::string> payloads(std::string_view bytes) {
  FrameReader reader;
  reader.feed(bytes);
  std::vector<std::string> out;
  std::string p;
  while (reader.next(p) == FrameReader::Result::payload) out.push_back(p);
  return out;
}

Key mouse(Key::Mouse button, int row, int column) {
  Key k{Key::mouse};
  k.button = button;
  k.row = row;
  k.column = column;
  return k;
}

Key function(int n) {
  Key k{Key::function};
  k.number = n;
  return k;
}

TEST(WebProtocol, AScreenFrameIsTheLengthTheModeTheCursorAndTheCells) {
  Screen s;
  s.set_width(40);
  s.blinking = false;
  s.cursor_shown = true;
  s.set_cursor(3, 39);
  s.memory[0] = 'A';
  s.memory[1] = 0x1E;
  std::string f = web::encode_screen(web::screen_frame(s));
  // 5 + 2 * 40 * 25 = 2005 bytes after the length.
  ASSERT_EQ(f.size(), 2007u);
  EXPECT_EQ(f.substr(0, 9), std::string("\x07\xd5S\x28\x02\x03\x27"
                                        "A\x1e",
                                        9));
  std::optional<web::ScreenFrame> back = web::decode_screen(payloads(f).at(0));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, web::screen_frame(s));
}

TEST(WebProtocol, AMousePressIsSevenBytesAfterItsLength) {
  EXPECT_EQ(web::encode_key(mouse(Key::Mouse::right, 25, 80)),
            std::string("\x00\x07K\x13\x00\x00\x03\x19\x50", 9));
  EXPECT_EQ(web::encode_key({Key::character, 0x82}), std::string("\x00\x07K\x00\x82\0\0\0\0", 9));
}

TEST(WebProtocol, TheBellIsOneByte) {
  EXPECT_EQ(web::encode_bell(), std::string("\x00\x01"
                                            "B",
                                            3));
  EXPECT_TRUE(web::is_bell("B"));
  EXPECT_FALSE(web::is_bell("BB"));
}

TEST(WebProtocol, EveryKeyAKeyboardOrMouseMakesComesBackAsSent) {
  std::vector<Key> keys = {{Key::character, 'a'},
                           {Key::character, 0},
                           {Key::character, 255},
                           {Key::backspace},
                           {Key::enter},
                           {Key::ctrl_d},
                           {Key::interrupt},
                           {Key::page_up},
                           {Key::page_down},
                           {Key::escape},
                           {Key::tab},
                           {Key::back_tab},
                           {Key::up},
                           {Key::down},
                           {Key::left},
                           {Key::right},
                           {Key::home},
                           {Key::end},
                           {Key::insert},
                           {Key::del},
                           function(1),
                           function(10),
                           mouse(Key::Mouse::left, 1, 1),
                           mouse(Key::Mouse::middle, 12, 40),
                           mouse(Key::Mouse::wheel_up, 25, 80),
                           mouse(Key::Mouse::wheel_down, 2, 3)};
  std::string stream;
  for (const Key& k : keys) stream += web::encode_key(k);
  std::vector<std::string> got = payloads(stream);
  ASSERT_EQ(got.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    std::optional<Key> k = web::decode_key(got[i]);
    ASSERT_TRUE(k) << i;
    EXPECT_EQ(k->kind, keys[i].kind) << i;
    EXPECT_EQ(k->ch, keys[i].ch) << i;
    EXPECT_EQ(k->number, keys[i].number) << i;
    EXPECT_EQ(k->button, keys[i].button) << i;
    EXPECT_EQ(k->row, keys[i].row) << i;
    EXPECT_EQ(k->column, keys[i].column) << i;
  }
}

TEST(WebProtocol, KeysAndScreensOutOfRangeAreRefused) {
  const std::string bad_keys[] = {
      std::string("K\x12\0\0\0\0\0", 7),        // F0
      std::string("K\x12\0\x0b\0\0\0", 7),      // F11
      std::string("K\x13\0\0\0\x05\x05", 7),    // a mouse press without a button
      std::string("K\x13\0\0\x01\0\x05", 7),    // row 0
      std::string("K\x13\0\0\x01\x1a\x05", 7),  // row 26
      std::string("K\x13\0\0\x01\x05\x51", 7),  // column 81
      std::string("K\x13\0\0\x06\x05\x05", 7),  // no such button
      std::string("K\x0a\0\0\x01\0\0", 7),      // a button on an arrow
      std::string("K\x00"
                  "a\0\0\x01\0",
                  7),  // a row on a character
      std::string("K\x02"
                  "a\0\0\0\0",
                  7),                     // a character on Return
      std::string("K\x14\0\0\0\0\0", 7),  // no such kind
      std::string("K\0a\0\0\0", 6),       // short
      std::string("K\0a\0\0\0\0\0", 8),   // long
      std::string("S\0a\0\0\0\0", 7),     // not a key
  };
  for (const std::string& p : bad_keys)
    EXPECT_FALSE(web::decode_key(p)) << testing::PrintToString(p);
  for (Key k : {Key{Key::end_of_input}, Key{Key::suspend}}) EXPECT_FALSE(web::sendable(k));

  std::string header("S\x50\x01\x00\x00", 5);
  EXPECT_TRUE(web::decode_screen(header + std::string(4000, 'x')));
  EXPECT_FALSE(web::decode_screen(header + std::string(3999, 'x')));
  EXPECT_FALSE(web::decode_screen(header + std::string(2000, 'x')));
  EXPECT_FALSE(web::decode_screen(std::string("S\x3c\x01\0\0", 5) + std::string(3000, 'x')));
  EXPECT_FALSE(web::decode_screen(std::string("S\x28\x01\0\x28", 5) + std::string(2000, 'x')));
  EXPECT_FALSE(web::decode_screen(std::string("S\x50\x01\x19\0", 5) + std::string(4000, 'x')));
  EXPECT_FALSE(web::decode_screen(std::string("S\x50\x04\0\0", 5) + std::string(4000, 'x')));
}

TEST(WebProtocol, TheReaderWaitsForWholeFramesAndRefusesBadLengths) {
  std::string stream = web::encode_key({Key::enter}) + web::encode_key({Key::tab});
  FrameReader reader;
  std::string p;
  std::vector<std::pair<size_t, Key::Kind>> got;  // after how many bytes, which key
  for (size_t i = 0; i < stream.size(); ++i) {
    reader.feed(stream.substr(i, 1));
    FrameReader::Result r;
    while ((r = reader.next(p)) == FrameReader::Result::payload)
      got.push_back({i + 1, web::decode_key(p)->kind});
    EXPECT_EQ(r, FrameReader::Result::more);
  }
  std::vector<std::pair<size_t, Key::Kind>> expected = {{9, Key::enter}, {18, Key::tab}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(reader.buffered(), 0u);

  for (std::string bad : {std::string("\0\0", 2), std::string("\x0f\xa6", 2)}) {
    FrameReader r;
    r.feed(bad);
    EXPECT_EQ(r.next(p), FrameReader::Result::bad);
  }
}

// The front end on one end of a socket pair, the test as the server on the other.
class WebFront : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);  // as every program of the suite has it
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ours_ = fds[0];
    theirs_ = fds[1];
  }
  void TearDown() override {
    if (ours_ >= 0) close(ours_);
    close(theirs_);
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(write(ours_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string received() {
    std::string all;
    char buf[8192];
    for (;;) {
      ssize_t n = recv(ours_, buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) break;
      all.append(buf, static_cast<size_t>(n));
    }
    return all;
  }
  int ours_ = -1, theirs_ = -1;
  Printer printer_;
  ProgramFolder programs_{"/nonexistent/"};
};

TEST_F(WebFront, AScreenIsSentOnlyWhenItChanged) {
  WebFrontEnd front(theirs_, nullptr, "", printer_, programs_);
  Screen s;
  s.put('H');
  front.frame(s);
  front.frame(s);
  std::vector<std::string> got = payloads(received());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(web::decode_screen(got[0])->cells[0], 'H');
  s.set_cursor(4, 4);
  front.frame(s);
  EXPECT_EQ(payloads(received()).size(), 1u);
  s.set_width(40);
  front.frame(s);
  got = payloads(received());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(web::decode_screen(got[0])->width, 40);
}

TEST_F(WebFront, KeysComeInOrderAndThoseNotReadStayForTheNextProgram) {
  std::string keys;
  for (char c : std::string("AB"))
    keys += web::encode_key({Key::character, static_cast<std::uint8_t>(c)});
  keys += web::encode_key(mouse(Key::Mouse::left, 2, 7));
  send(keys);
  Screen s;
  Handover h;
  {
    WebFrontEnd front(theirs_, nullptr, "", printer_, programs_);
    EXPECT_EQ(front.read_key(s).ch, 'A');
    front.hand_over(h);
    EXPECT_FALSE(h.terminal);
    EXPECT_TRUE(h.shown_valid);
    EXPECT_EQ(h.typed_ahead, "");
  }
  // The program switched to reads on where the first one stopped.
  WebFrontEnd next(theirs_, &h.shown, "", printer_, programs_);
  EXPECT_EQ(next.read_key(s).ch, 'B');
  Key m = next.read_key(s);
  EXPECT_EQ(m.kind, Key::mouse);
  EXPECT_EQ(m.row, 2);
  EXPECT_EQ(m.column, 7);
  // The screen went out once, before the first key was waited for.
  EXPECT_EQ(payloads(received()).size(), 1u);
}

TEST_F(WebFront, KeysReadWhileWaitingForThePrinterGoWithTheHandover) {
  send(web::encode_key({Key::character, 'x'}) + web::encode_key({Key::interrupt}));
  Handover h;
  {
    WebFrontEnd front(theirs_, nullptr, "", printer_, programs_);
    EXPECT_TRUE(front.stop_requested());
    front.hand_over(h);
  }
  WebFrontEnd next(theirs_, nullptr, h.typed_ahead, printer_, programs_);
  Screen s;
  EXPECT_EQ(next.read_key(s).ch, 'x');
  EXPECT_EQ(next.read_key(s).kind, Key::interrupt);
}

TEST_F(WebFront, AClosedOrBrokenChannelIsTheEndOfInput) {
  Screen s;
  {
    send(std::string("\x00\x03zzz", 5));
    WebFrontEnd front(theirs_, nullptr, "", printer_, programs_);
    EXPECT_EQ(front.read_key(s).kind, Key::end_of_input);
    EXPECT_EQ(front.read_key(s).kind, Key::end_of_input);
  }
  received();
  send(web::encode_key({Key::enter}));
  WebFrontEnd front(theirs_, nullptr, "", printer_, programs_);
  EXPECT_EQ(front.read_key(s).kind, Key::enter);
  close(ours_);
  ours_ = -1;
  EXPECT_EQ(front.read_key(s).kind, Key::end_of_input);
  // The screen has nowhere to go: the program ends.
  s.put('Z');
  EXPECT_THROW(front.frame(s), OutputFailed);
}

}  // namespace
}  // namespace volan
