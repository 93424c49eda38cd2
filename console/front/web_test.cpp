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

// The screen an update makes of `shown`, or nullopt when it is refused.
std::optional<web::ScreenFrame> applied(std::optional<web::ScreenFrame> shown,
                                        const std::string& frame) {
  std::vector<std::string> p = payloads(frame);
  if (p.size() != 1 || !web::apply_update(p[0], shown)) return std::nullopt;
  return shown;
}

CellScreen cell_screen(int columns, int rows) {
  CellScreen c({columns, rows});
  return c;
}

TEST(WebProtocol, AnUpdateCarriesOnlyTheCellsThatChanged) {
  Screen s;
  web::ScreenFrame before = web::screen_frame(s);
  s.set_cursor(0, 0);
  s.put('H');
  s.set_cursor(3, 9);
  std::string f = web::encode_update(&before, web::screen_frame(s));
  // Length, then: screen, text, 80 columns, 25 rows, blinking and cursor
  // shown, the cursor at row 3 column 9; one run: row 0, column 0, one cell.
  EXPECT_EQ(f, std::string("\0\0\0\x13"
                           "S\0\0\x50\0\x19\x03\0\x03\0\x09"
                           "\0\0\0\0\0\x01"
                           "H\x07",
                           23));
  EXPECT_EQ(applied(before, f), web::screen_frame(s));
  // The same screen again: nothing to send.
  web::ScreenFrame now = web::screen_frame(s);
  EXPECT_EQ(web::encode_update(&now, now), "");
  // Nothing shown yet: the whole screen, a run a row.
  std::string whole = web::encode_update(nullptr, now);
  EXPECT_EQ(whole.size(), 4 + web::update_header + 25 * (web::run_header + 160));
  EXPECT_EQ(applied(std::nullopt, whole), now);
}

TEST(WebProtocol, UpdatesInTurnMakeEachScreenWhateverChanged) {
  std::vector<web::ScreenFrame> screens;
  Screen text;
  screens.push_back(web::screen_frame(text));
  text.set_cursor(24, 79);
  text.put('z');  // the last cell
  screens.push_back(web::screen_frame(text, true));
  for (int c = 0; c < 80; c += 2) text.memory[2 * c + 1] = 0x1e;  // every other attribute
  screens.push_back(web::screen_frame(text));
  text.set_width(40);
  screens.push_back(web::screen_frame(text));
  CellScreen cells = cell_screen(120, 40);
  screens.push_back(web::screen_frame(cells));
  cells.at(39, 119).bg = {1, 2, 3};
  cells.at(0, 0).ch = 0xdb;
  cells.at(0, 2).fg = {255, 255, 255};
  screens.push_back(web::screen_frame(cells));
  // A checkerboard of changes: the runs would cost more than the whole.
  for (int r = 0; r < 40; ++r)
    for (int c = r % 2; c < 120; c += 2) cells.at(r, c).ch = 'x';
  screens.push_back(web::screen_frame(cells));
  cells.resize(max_cell_size);
  cells.at(255, 511).ch = '!';
  screens.push_back(web::screen_frame(cells));
  screens.push_back(web::screen_frame(text));

  std::optional<web::ScreenFrame> page;
  const web::ScreenFrame* shown = nullptr;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    std::string f = web::encode_update(shown, screens[i]);
    std::size_t whole = web::encode_update(nullptr, screens[i]).size();
    EXPECT_LE(f.size(), whole) << i;
    EXPECT_LE(f.size(), web::length_bytes + web::longest_frame) << i;
    page = applied(page, f);
    ASSERT_TRUE(page) << i;
    EXPECT_EQ(*page, screens[i]) << i;
    shown = &screens[i];
  }
}

TEST(WebProtocol, UnsoundUpdatesAreRefused) {
  Screen s;
  std::optional<web::ScreenFrame> text = web::screen_frame(s);
  CellScreen c = cell_screen(100, 30);
  std::optional<web::ScreenFrame> cells = web::screen_frame(c);
  std::string text_head("S\0\0\x50\0\x19\x02\0\0\0\0", 11);
  std::string cell_head("S\x01\0\x64\0\x1e\x02\0\0\0\0", 11);
  std::string cell7("abcdefg");
  struct Case {
    const char* what;
    std::optional<web::ScreenFrame>* screen;
    std::string payload;
  };
  std::vector<Case> cases = {
      {"a run past its row", &text, text_head + std::string("\0\0\0\x4f\0\x02xxxx", 10)},
      {"a run of no cells", &text, text_head + std::string("\0\0\0\0\0\0", 6)},
      {"a run on row 25", &text, text_head + std::string("\0\x19\0\0\0\x01xx", 8)},
      {"runs out of order", &text,
       text_head + std::string("\0\x01\0\0\0\x01xx\0\0\0\0\0\x01xx", 16)},
      {"runs overlapping", &text,
       text_head + std::string("\0\0\0\0\0\x02xxxx\0\0\0\x01\0\x01xx", 18)},
      {"a run cut short", &text, text_head + std::string("\0\0\0\0\0\x02xxx", 9)},
      {"a run's header cut short", &text, text_head + std::string("\0\0\0", 3)},
      {"the cursor off the screen", &text, std::string("S\0\0\x50\0\x19\x02\0\x19\0\0", 11)},
      {"a width of 60", &text, std::string("S\0\0\x3c\0\x19\x06\0\0\0\0", 11)},
      {"no such flag", &text, std::string("S\0\0\x50\0\x19\x12\0\0\0\0", 11)},
      {"no such kind", &text, std::string("S\x02\0\x50\0\x19\x02\0\0\0\0", 11)},
      {"a whole screen not covered", &text, std::string("S\0\0\x50\0\x19\x06\0\0\0\0", 11)},
      {"cells of another size", &cells, std::string("S\x01\0\x65\0\x1e\x02\0\0\0\0", 11)},
      {"cells changed on the text screen", &text, cell_head},
      {"79 columns", &cells, std::string("S\x01\0\x4f\0\x1e\x06\0\0\0\0", 11)},
      {"513 columns", &cells, std::string("S\x01\x02\x01\0\x1e\x06\0\0\0\0", 11)},
      {"257 rows", &cells, std::string("S\x01\0\x64\x01\x01\x06\0\0\0\0", 11)},
      {"blinking cells", &cells, std::string("S\x01\0\x64\0\x1e\x03\0\0\0\0", 11)},
      {"a cell of six bytes", &cells, cell_head + std::string("\0\0\0\0\0\x01", 6) + "abcdef"},
      {"short", &text, std::string("S\0\0\x50\0\x19\x02\0\0\0", 10)},
      {"not a screen", &text, std::string("K\0\0\x50\0\x19\x02\0\0\0\0", 11)},
  };
  for (const Case& k : cases) {
    std::optional<web::ScreenFrame> before = *k.screen;
    EXPECT_FALSE(web::apply_update(k.payload, *k.screen)) << k.what;
    EXPECT_EQ(*k.screen, before) << k.what;
  }
  // A change before any whole screen has nothing to change.
  std::optional<web::ScreenFrame> none;
  EXPECT_FALSE(web::apply_update(text_head, none));
  // And the sound ones beside them are taken.
  EXPECT_TRUE(web::apply_update(text_head + std::string("\0\x18\0\x4f\0\x01xx", 8), text));
  EXPECT_TRUE(web::apply_update(cell_head + std::string("\0\x1d\0\x63\0\x01", 6) + cell7, cells));
  EXPECT_EQ(cells->data.substr(cells->data.size() - 7), cell7);
}

TEST(WebProtocol, AMousePressIsNineBytesAfterItsLength) {
  EXPECT_EQ(web::encode_key(mouse(Key::Mouse::right, 25, 300)),
            std::string("\0\0\0\x09K\x13\0\0\x03\0\x19\x01\x2c", 13));
  EXPECT_EQ(web::encode_key({Key::character, 0x82}),
            std::string("\0\0\0\x09K\0\x82\0\0\0\0\0\0", 13));
}

TEST(WebProtocol, TheBellIsOneByte) {
  EXPECT_EQ(web::encode_bell(), std::string("\0\0\0\x01"
                                            "B",
                                            5));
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
                           mouse(Key::Mouse::wheel_down, 256, 512)};
  std::string stream;
  for (const Key& k : keys) stream += web::encode_key(k);
  std::vector<std::string> got = payloads(stream);
  ASSERT_EQ(got.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    std::optional<Key> k = web::decode_key(got[i]);
    ASSERT_TRUE(k) << i;
    EXPECT_EQ(*k, keys[i]) << i;
  }
}

TEST(WebProtocol, KeysOutOfRangeAreRefused) {
  const std::string bad_keys[] = {
      std::string("K\x12\0\0\0\0\0\0\0", 9),          // F0
      std::string("K\x12\0\x0b\0\0\0\0\0", 9),        // F11
      std::string("K\x13\0\0\0\0\x05\0\x05", 9),      // a mouse press without a button
      std::string("K\x13\0\0\x01\0\0\0\x05", 9),      // row 0
      std::string("K\x13\0\0\x01\x01\x01\0\x05", 9),  // row 257
      std::string("K\x13\0\0\x01\0\x05\x02\x01", 9),  // column 513
      std::string("K\x13\0\0\x06\0\x05\0\x05", 9),    // no such button
      std::string("K\x0a\0\0\x01\0\0\0\0", 9),        // a button on an arrow
      std::string("K\0a\0\0\0\x01\0\0", 9),           // a row on a character
      std::string("K\x02"
                  "a\0\0\0\0\0\0",
                  9),                         // a character on Return
      std::string("K\x14\0\0\0\0\0\0\0", 9),  // no such kind
      std::string("K\0a\0\0\0\0\0", 8),       // short
      std::string("K\0a\0\0\0\0\0\0\0", 10),  // long
      std::string("Z\0a\0\0\0\0\0\0", 9),     // not a key
  };
  for (const std::string& p : bad_keys)
    EXPECT_FALSE(web::decode_key(p)) << testing::PrintToString(p);
  for (Key k : {Key{Key::end_of_input}, Key{Key::suspend}, Key{Key::resize}})
    EXPECT_FALSE(web::sendable(k));
}

TEST(WebProtocol, TheKeysOfferedGoAsLabelsAndKeys) {
  std::vector<OfferedKey> keys = {{"OPEN", {Key::character, 'O'}}, {"KEYS", function(1)}};
  std::string f = web::encode_offer(keys);
  EXPECT_EQ(f, std::string("\0\0\0\x1c"
                           "O\x02"
                           "\x04OPEN\0O\0\0\0\0\0\0"
                           "\x04KEYS\x12\0\x01\0\0\0\0\0",
                           32));
  EXPECT_EQ(web::decode_offer(payloads(f).at(0)), keys);
  EXPECT_EQ(web::decode_offer(payloads(web::encode_offer({})).at(0)), std::vector<OfferedKey>{});
  std::vector<std::vector<OfferedKey>> bad = {
      {{"", {Key::enter}}},           {{"SEVENTEEN LETTERS", {Key::enter}}},
      {{"TAB\t", {Key::enter}}},      {{"PRESS", mouse(Key::Mouse::left, 1, 1)}},
      {{"END", {Key::end_of_input}}}, std::vector<OfferedKey>(17, {"A", {Key::enter}}),
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(web::sendable(b)) << b.size();
    EXPECT_FALSE(web::decode_offer(payloads(web::encode_offer(b)).at(0))) << b.size();
  }
  std::string p = payloads(f).at(0);
  EXPECT_FALSE(web::decode_offer(p.substr(0, p.size() - 1)));
  EXPECT_FALSE(web::decode_offer(p + "x"));
}

TEST(WebProtocol, TheWindowSizeIsWithinTheCellScreensBounds) {
  EXPECT_EQ(web::encode_size({320, 120}), std::string("\0\0\0\x05Z\x01\x40\0\x78", 9));
  EXPECT_EQ(web::decode_size(std::string("Z\x01\x40\0\x78", 5)), (CellSize{320, 120}));
  EXPECT_EQ(web::decode_size(std::string("Z\0\x50\0\x19", 5)), (CellSize{80, 25}));
  EXPECT_EQ(web::decode_size(std::string("Z\x02\0\x01\0", 5)), (CellSize{512, 256}));
  for (std::string bad : {std::string("Z\0\x4f\0\x19", 5), std::string("Z\0\x50\0\x18", 5),
                          std::string("Z\x02\x01\0\x19", 5), std::string("Z\0\x50\x01\x01", 5),
                          std::string("Z\0\x50\0", 4)})
    EXPECT_FALSE(web::decode_size(bad)) << testing::PrintToString(bad);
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
  std::vector<std::pair<size_t, Key::Kind>> expected = {{13, Key::enter}, {26, Key::tab}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(reader.buffered(), 0u);

  std::string too_long = web::framed(std::string(web::longest_frame + 1, 'x')).substr(0, 4);
  for (std::string bad : {std::string("\0\0\0\0", 4), too_long}) {
    FrameReader r;
    r.feed(bad);
    EXPECT_EQ(r.next(p), FrameReader::Result::bad);
  }
  // What a program takes in is no longer than a key.
  FrameReader keys(web::longest_incoming);
  keys.feed(web::encode_offer({}) + web::framed(std::string(10, 'K')));
  EXPECT_EQ(keys.next(p), FrameReader::Result::payload);
  EXPECT_EQ(keys.next(p), FrameReader::Result::bad);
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

TEST_F(WebFront, AScreenIsSentOnlyWhenItChangedAndThenOnlyWhatChanged) {
  WebFrontEnd front(theirs_, nullptr, "", printer_, programs_);
  Screen s;
  s.put('H');
  front.frame(s);
  front.frame(s);
  std::vector<std::string> got = payloads(received());
  ASSERT_EQ(got.size(), 1u);
  std::optional<web::ScreenFrame> page;
  ASSERT_TRUE(web::apply_update(got[0], page));
  EXPECT_EQ(page->data[0], 'H');
  s.set_cursor(4, 4);
  s.put('i');
  front.frame(s);
  got = payloads(received());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), web::update_header + web::run_header + 2);
  ASSERT_TRUE(web::apply_update(got[0], page));
  EXPECT_EQ(*page, web::screen_frame(s));
  // The cell screen, whole at first, then its changed cells.
  CellScreen cells({100, 30});
  front.frame(cells);
  cells.at(29, 99).fg = {0, 0, 128};
  front.frame(cells);
  got = payloads(received());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].size(), web::update_header + web::run_header + 7);
  ASSERT_TRUE(web::apply_update(got[0], page));
  ASSERT_TRUE(web::apply_update(got[1], page));
  EXPECT_EQ(*page, web::screen_frame(cells));
}

// The page types a file's name only where a line is being read.
TEST_F(WebFront, AnUpdateSaysWhetherALineIsBeingRead) {
  send(web::encode_key({Key::enter}) + web::encode_key({Key::enter}));
  WebFrontEnd front(theirs_, nullptr, "", printer_, programs_);
  Screen s;
  front.read_key(s);
  front.read_program_key(s);
  std::vector<std::string> got = payloads(received());
  ASSERT_EQ(got.size(), 2u);
  std::optional<web::ScreenFrame> page;
  ASSERT_TRUE(web::apply_update(got[0], page));
  EXPECT_TRUE(page->typing);
  ASSERT_TRUE(web::apply_update(got[1], page));
  EXPECT_FALSE(page->typing);
  EXPECT_EQ(got[1].size(), web::update_header);  // no cells changed
}

TEST_F(WebFront, TheWindowsSizeResizesTheCellScreenAndGoesOnToTheNextProgram) {
  send(web::encode_size({120, 40}) + web::encode_key(mouse(Key::Mouse::left, 40, 120)) +
       web::encode_key(mouse(Key::Mouse::left, 41, 1)) + web::encode_key({Key::tab}));
  Handover h;
  {
    WebFrontEnd front(theirs_, nullptr, "", printer_, programs_);
    EXPECT_EQ(front.window_size(), min_cell_size);
    EXPECT_EQ(front.colour_depth(), ColourDepth::direct);
    CellScreen cells;
    EXPECT_EQ(front.read_program_key(cells).kind, Key::resize);
    EXPECT_EQ(front.window_size(), (CellSize{120, 40}));
    cells.resize(front.window_size());
    // A press on the screen shown; one below it is no press.
    Key k = front.read_program_key(cells);
    EXPECT_EQ(k.row, 40);
    EXPECT_EQ(k.column, 120);
    EXPECT_EQ(front.read_program_key(cells).kind, Key::tab);
    // No key within the time: the program goes on.
    EXPECT_EQ(front.read_program_key_for(cells, std::chrono::milliseconds(10)), std::nullopt);
    front.hand_over(h);
  }
  // The cell screen is not handed over: the next program sends it whole.
  EXPECT_FALSE(h.shown);
  WebFrontEnd next(theirs_, nullptr, h.typed_ahead, printer_, programs_);
  EXPECT_EQ(next.window_size(), (CellSize{120, 40}));
}

TEST_F(WebFront, KeysOfferedGoOutOnceEachTime) {
  WebFrontEnd front(theirs_, nullptr, "", printer_, programs_);
  std::vector<OfferedKey> keys = {{"SAVE", {Key::character, 'S'}}, {"", {Key::enter}}};
  front.offer_keys(keys);
  front.offer_keys(keys);
  front.offer_keys({});
  std::vector<std::string> got = payloads(received());
  ASSERT_EQ(got.size(), 2u);
  // A key the page cannot show is left out, not the offer.
  EXPECT_EQ(web::decode_offer(got[0]), std::vector<OfferedKey>({keys[0]}));
  EXPECT_EQ(web::decode_offer(got[1]), std::vector<OfferedKey>{});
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
    ASSERT_TRUE(h.shown);
    EXPECT_EQ(h.typed_ahead, "");
  }
  // The program switched to reads on where the first one stopped.
  WebFrontEnd next(theirs_, &*h.shown, "", printer_, programs_);
  EXPECT_EQ(next.read_key(s).ch, 'B');
  Key m = next.read_key(s);
  EXPECT_EQ(m.kind, Key::mouse);
  EXPECT_EQ(m.row, 2);
  EXPECT_EQ(m.column, 7);
  // The screen went out once, before the first key was waited for, and
  // once more, unchanged, from the next program: it reads no line.
  std::vector<std::string> got = payloads(received());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].size(), web::update_header);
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
    send(std::string("\0\0\0\x03zzz", 7));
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
