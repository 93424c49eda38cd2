#include "console/front/handover.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "console/testing/temp_folder.h"

namespace volan {
namespace {

termios cooked() {
  termios t{};
  t.c_iflag = ICRNL | IXON;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CREAD | CS8 | HUPCL;
  t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
  t.c_cc[VINTR] = 3;
  t.c_cc[VEOF] = 4;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

Handover sample() {
  Handover h;
  h.screen.width = 40;
  h.screen.row = 24;
  h.screen.column = 39;
  h.screen.attribute = 0x1E;
  h.screen.blinking = true;
  h.screen.memory[0] = 'A';
  h.screen.memory[memory_size - 1] = 0x99;
  h.keyboard_status = 0x40;
  h.terminal = true;
  h.saved_termios = true;
  h.original = cooked();
  h.shown.emplace();
  h.shown->width = 80;
  h.shown->memory[2] = 'B';
  h.typed_ahead = "ROSE\r8\r\x1b[";
  return h;
}

TEST(Handover, ARecordReadsBackAsWritten) {
  Handover h = sample();
  std::optional<Handover> back = parse_handover(format_handover(h));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->screen.width, 40);
  EXPECT_EQ(back->screen.row, 24);
  EXPECT_EQ(back->screen.column, 39);
  EXPECT_EQ(back->screen.attribute, 0x1E);
  EXPECT_TRUE(back->screen.blinking);
  EXPECT_EQ(back->screen.memory, h.screen.memory);
  EXPECT_EQ(back->keyboard_status, 0x40);
  EXPECT_TRUE(back->terminal);
  EXPECT_TRUE(back->saved_termios);
  EXPECT_EQ(back->original.c_lflag, h.original.c_lflag);
  EXPECT_EQ(back->original.c_cflag, h.original.c_cflag);
  EXPECT_EQ(cfgetospeed(&back->original), B38400);
  ASSERT_TRUE(back->shown_screen());
  EXPECT_EQ(back->shown_screen()->width, 80);
  EXPECT_EQ(back->shown_screen()->memory, h.shown->memory);
  EXPECT_EQ(back->typed_ahead, "ROSE\r8\r\x1b[");
}

// Every field out of its range, and a record of the wrong size, is refused
// as a whole.
TEST(Handover, ARecordWithAnyFieldWrongIsRefused) {
  const std::size_t width_at = 4, shown_width_at = 4 + 11, blinking_at = 4 + 3;
  // The memory's first run of equal cells: its count, two bytes.
  const std::size_t cells_at = 4 + 14 + 4 * 4 + 4 * 2 + 1 + NCCS;
  struct {
    const char* what;
    std::function<void(std::string&)> spoil;
  } cases[] = {
      {"magic", [](std::string& r) { r[0] = 'X'; }},
      {"width 30", [&](std::string& r) { r[width_at] = 30; }},
      {"width 0", [&](std::string& r) { r[width_at] = 0; }},
      {"row 25", [&](std::string& r) { r[width_at + 1] = 25; }},
      {"column at the width", [&](std::string& r) { r[width_at + 2] = 40; }},
      {"blinking 2", [&](std::string& r) { r[blinking_at] = 2; }},
      {"shown width 255", [&](std::string& r) { r[shown_width_at] = static_cast<char>(255); }},
      {"a run of no cells", [&](std::string& r) { r[cells_at] = r[cells_at + 1] = 0; }},
      {"a run past the memory's end",
       [&](std::string& r) { r[cells_at] = 1, r[cells_at + 1] = 0x20; }},  // 8193 cells
      {"one byte short", [](std::string& r) { r.pop_back(); }},
      {"one byte more", [](std::string& r) { r.push_back('x'); }},
      {"cut in half", [](std::string& r) { r.resize(r.size() / 2); }},
      {"empty", [](std::string& r) { r.clear(); }},
  };
  std::string good = format_handover(sample());
  ASSERT_TRUE(parse_handover(good));
  for (const auto& c : cases) {
    std::string r = good;
    c.spoil(r);
    EXPECT_FALSE(parse_handover(r)) << c.what;
  }
}

// Settings that would leave the terminal unusable at the end of the suite:
// all zero, no receiver, the hang-up speed.
TEST(Handover, TerminalSettingsThatCannotBeRestoredAreRefused) {
  struct {
    const char* what;
    std::function<void(termios&)> spoil;
  } cases[] = {
      {"all zero", [](termios& t) { t = termios{}; }},
      {"no receiver", [](termios& t) { t.c_cflag &= ~CREAD; }},
      {"five bits", [](termios& t) { t.c_cflag = (t.c_cflag & ~CSIZE) | CS5; }},
      {"hang up", [](termios& t) { cfsetospeed(&t, B0); }},
  };
  for (const auto& c : cases) {
    Handover h = sample();
    c.spoil(h.original);
    EXPECT_FALSE(parse_handover(format_handover(h))) << c.what;
    h.saved_termios = false;  // settings not meant to be restored are not looked at
    EXPECT_TRUE(parse_handover(format_handover(h))) << c.what;
  }
}

// A record read and written again is the record written: also with
// settings not meant to be restored that give an input speed and the hang-up
// output speed, which the C library would not read back as given.
TEST(Handover, ARecordWrittenAgainIsTheSame) {
  Handover h = sample();
  h.saved_termios = false;
  std::string record = format_handover(h);
  const std::size_t speeds_at = 4 + 14 + 4 * 4;
  record[speeds_at] = static_cast<char>(B9600);                               // input speed
  for (std::size_t i = speeds_at + 4; i < speeds_at + 8; ++i) record[i] = 0;  // output B0
  std::optional<Handover> once = parse_handover(record);
  ASSERT_TRUE(once);
  std::string again = format_handover(*once);
  std::optional<Handover> twice = parse_handover(again);
  ASSERT_TRUE(twice);
  EXPECT_EQ(format_handover(*twice), again);
}

TEST(Handover, TypedAheadBytesAreBounded) {
  Handover h = sample();
  h.typed_ahead.assign(longest_typed_ahead, 'x');
  std::string most = format_handover(h);
  ASSERT_TRUE(parse_handover(most));
  EXPECT_EQ(parse_handover(most)->typed_ahead.size(), longest_typed_ahead);
  // A longer count is refused however many bytes follow it.
  std::string longer = most + "y";
  std::size_t count_at = most.size() - longest_typed_ahead - 2;
  std::size_t n = longest_typed_ahead + 1;
  longer[count_at] = static_cast<char>(n & 0xFF);
  longer[count_at + 1] = static_cast<char>(n >> 8);
  EXPECT_FALSE(parse_handover(longer));
}

// The cell screen the terminal shows goes on, cell by cell in its RGB.
Handover with_cells(CellSize size) {
  Handover h = sample();
  h.shown.reset();
  h.shown_cells = CellScreen(size);
  h.shown_cells->at(0, 0) = {'N', {0, 0, 128}, {240, 230, 200}};
  h.shown_cells->at(size.rows - 1, size.columns - 1) = {219, {128, 128, 0}, {1, 2, 3}};
  return h;
}

TEST(Handover, TheCellScreenShownReadsBackAsWritten) {
  for (CellSize size : {CellSize{80, 25}, CellSize{160, 50}, max_cell_size}) {
    Handover h = with_cells(size);
    std::string record = format_handover(h);
    std::optional<Handover> back = parse_handover(record);
    ASSERT_TRUE(back) << size.columns;
    ASSERT_TRUE(back->shown_cells);
    EXPECT_FALSE(back->shown_screen());
    EXPECT_EQ(back->shown_cells->size(), size);
    EXPECT_TRUE(std::equal(back->shown_cells->all_cells().begin(),
                           back->shown_cells->all_cells().end(),
                           h.shown_cells->all_cells().begin()));
    EXPECT_LT(record.size(), 1000u);  // runs of equal cells, however large the screen
  }
}

TEST(Handover, ACellScreenOutOfItsBoundsOrNotFilledIsRefused) {
  Handover h = with_cells({100, 30});
  std::string good = format_handover(h);
  ASSERT_TRUE(parse_handover(good));
  // The size's place: after the head, the settings and the memory's runs,
  // where a record without the cells has the typed-ahead bytes' count.
  Handover without = h;
  without.shown_cells.reset();
  std::size_t size_at = format_handover(without).size() - 2 - h.typed_ahead.size();
  ASSERT_EQ(good.substr(size_at, 4), std::string("\x64\x00\x1e\x00", 4));
  struct {
    const char* what;
    int columns, rows;
  } sizes[] = {{"79 columns", 79, 30},
               {"513 columns", 513, 30},
               {"24 rows", 100, 24},
               {"257 rows", 100, 257},
               {"more cells than the runs fill", 101, 30}};
  for (const auto& c : sizes) {
    std::string r = good;
    r[size_at] = static_cast<char>(c.columns & 0xFF);
    r[size_at + 1] = static_cast<char>(c.columns >> 8);
    r[size_at + 2] = static_cast<char>(c.rows & 0xFF);
    r[size_at + 3] = static_cast<char>(c.rows >> 8);
    EXPECT_FALSE(parse_handover(r)) << c.what;
  }
  std::string r = good;
  r[size_at + 4] = r[size_at + 5] = 0;  // a run of no cells
  EXPECT_FALSE(parse_handover(r));
  r = good;
  r[size_at + 4] = static_cast<char>(0xFF),
              r[size_at + 5] = static_cast<char>(0xFF);  // past the end
  EXPECT_FALSE(parse_handover(r));
}

// A cell screen of more runs than a record takes is not handed on: the
// next program draws its first frame whole.
TEST(Handover, ACellScreenOfTooManyRunsIsNotHandedOn) {
  Handover h = with_cells(max_cell_size);
  for (int r = 0; r < max_cell_size.rows; ++r)
    for (int c = 0; c < max_cell_size.columns; ++c)
      h.shown_cells->at(r, c) = {static_cast<std::uint8_t>('A' + (r + c) % 2), {}, {}};
  std::optional<Handover> back = parse_handover(format_handover(h));
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->shown_cells);
  EXPECT_EQ(back->typed_ahead, h.typed_ahead);
}

// A screen of text as a program leaves it: lines of words, blank rows.
Screen text_screen(int lines) {
  Screen s;
  for (int r = 0; r < lines; ++r) {
    s.set_cursor(r, r % 3 == 0 ? 19 : 0);
    for (char c : std::string("5. DALWICK'S *TIDYDRAW* DRAWDOWN PROGRAM")) s.put(c);
  }
  return s;
}

// Text goes as its characters under one attribute, runs of equal cells as
// one cell and a count, and a screen shown that is the screen not at all;
// every mixture reads back cell for cell.
TEST(Handover, ScreensGoInFewBytesAndReadBackCellForCell) {
  Screen menu = text_screen(16);
  Screen mixed = text_screen(25);
  for (int i = 0; i < memory_size; i += 2) {
    int cell = i / 2;
    // Runs of 1 to 9 equal cells, attributes changing inside words.
    mixed.memory[i] = static_cast<std::uint8_t>(cell / (1 + cell % 9) % 256);
    mixed.memory[i + 1] = static_cast<std::uint8_t>(cell % 7 == 0 ? cell % 256 : 0x1E);
  }
  Screen other = menu;
  other.memory[2 * 81] = '5';  // one cell differs from what is shown
  struct {
    const char* what;
    Screen screen;
    std::optional<Screen> shown;
    std::size_t at_most;
  } cases[] = {
      {"a menu shown as it is", menu, menu, 1000},
      {"a menu, one cell shown otherwise", menu, other, 2000},
      {"nothing shown", mixed, std::nullopt, 4 * 8192 + 100},
      {"every kind of run", mixed, menu, 5 * 8192},
  };
  for (const auto& c : cases) {
    Handover h = sample();
    h.screen = c.screen;
    h.shown = c.shown;
    std::string record = format_handover(h);
    EXPECT_LE(record.size(), c.at_most) << c.what;
    std::optional<Handover> back = parse_handover(record);
    ASSERT_TRUE(back) << c.what;
    EXPECT_EQ(back->screen.memory, c.screen.memory) << c.what;
    ASSERT_EQ(back->shown_screen() != nullptr, c.shown.has_value()) << c.what;
    if (c.shown) {
      EXPECT_EQ(back->shown_screen()->memory, c.shown->memory) << c.what;
    }
    EXPECT_EQ(format_handover(*back), record) << c.what;
  }
}

// Text that claims more characters than the record holds, or more cells
// than the memory has, is refused.
TEST(Handover, TextPastTheRecordOrTheMemoryIsRefused) {
  Handover h = sample();
  h.screen = text_screen(1);
  h.shown.reset();
  std::string good = format_handover(h);
  ASSERT_TRUE(parse_handover(good));
  const std::size_t cells_at = 4 + 14 + 4 * 4 + 4 * 2 + 1 + NCCS;
  // The screen begins with 19 blanks, then the text of 40 characters.
  ASSERT_EQ(good.substr(cells_at, 4), std::string("\x13\x00 \x07", 4));
  ASSERT_EQ(good.substr(cells_at + 4, 3), std::string("\x28\x80\x07", 3));
  for (std::size_t count : {std::size_t{0}, std::size_t{8192 - 19 + 1}, std::size_t{0x7FFF}}) {
    std::string r = good;
    r[cells_at + 4] = static_cast<char>(count & 0xFF);
    r[cells_at + 5] = static_cast<char>(count >> 8 | 0x80);
    EXPECT_FALSE(parse_handover(r)) << count;
  }
  std::string cut = good.substr(0, cells_at + 4 + 3 + 20);
  EXPECT_FALSE(parse_handover(cut));
}

class TakeHandover : public test_support::InTempFolder {};

// A descriptor handed on that never gives its end (a FIFO someone holds open)
// holds the start up only for a moment, and is then ignored.
TEST_F(TakeHandover, AnEndlessPipeIsNotWaitedFor) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  int fd = open("fifo", O_RDWR);  // reader and writer at once: never an end
  ASSERT_GE(fd, 3);
  setenv(handover_variable, std::to_string(fd).c_str(), 1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(take_handover());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(std::getenv(handover_variable), nullptr);
}

TEST_F(TakeHandover, OnlyAPipeOrASmallFileIsRead) {
  {
    int fd = open("record", O_RDWR | O_CREAT, 0600);
    std::string r = format_handover(sample());
    ASSERT_EQ(write(fd, r.data(), r.size()), static_cast<ssize_t>(r.size()));
    lseek(fd, 0, SEEK_SET);
    setenv(handover_variable, std::to_string(fd).c_str(), 1);
    std::unique_ptr<Handover> h = take_handover();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->typed_ahead, "ROSE\r8\r\x1b[");
  }
  {
    int fd = open("/dev/zero", O_RDONLY);  // endless bytes
    setenv(handover_variable, std::to_string(fd).c_str(), 1);
    EXPECT_FALSE(take_handover());
    close(fd);
  }
  for (const char* value : {"0", "2", "-1", "12x", "", "99999999999"}) {
    setenv(handover_variable, value, 1);
    EXPECT_FALSE(take_handover()) << value;
  }
}

TEST(Handover, APipeWrittenForTheNextProgramIsTakenWhole) {
  int fd = write_handover(sample());
  ASSERT_GE(fd, 3);
  setenv(handover_variable, std::to_string(fd).c_str(), 1);
  std::unique_ptr<Handover> h = take_handover();
  ASSERT_TRUE(h);
  EXPECT_EQ(h->screen.memory, sample().screen.memory);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // read and closed
}

}  // namespace
}  // namespace volan
