#include "console/front/keys.h"

#include <gtest/gtest.h>

namespace volan {
namespace {

std::string name(const Key& k) {
  static const char* const buttons[] = {"?", "left", "middle", "right", "up", "down"};
  switch (k.kind) {
    case Key::character:
      return std::string(1, static_cast<char>(k.ch));
    case Key::backspace:
      return "<BS>";
    case Key::enter:
      return "<CR>";
    case Key::ctrl_d:
      return "<D>";
    case Key::interrupt:
      return "<C>";
    case Key::end_of_input:
      return "<EOF>";
    case Key::suspend:
      return "<Z>";
    case Key::page_up:
      return "<PgUp>";
    case Key::page_down:
      return "<PgDn>";
    case Key::escape:
      return "<Esc>";
    case Key::tab:
      return "<Tab>";
    case Key::back_tab:
      return "<BackTab>";
    case Key::up:
      return "<Up>";
    case Key::down:
      return "<Down>";
    case Key::left:
      return "<Left>";
    case Key::right:
      return "<Right>";
    case Key::home:
      return "<Home>";
    case Key::end:
      return "<End>";
    case Key::insert:
      return "<Ins>";
    case Key::del:
      return "<Del>";
    case Key::function:
      return "<F" + std::to_string(k.number) + ">";
    case Key::mouse:
      return "<" + std::string(buttons[static_cast<int>(k.button)]) + " " + std::to_string(k.row) +
             "," + std::to_string(k.column) + ">";
    case Key::resize:
      return "<Resize>";
  }
  return "<?>";
}

std::string decode(const std::string& bytes, int width = 80) {
  KeyDecoder d;
  d.set_display_width(width);
  std::vector<Key> keys;
  for (char c : bytes) d.feed(static_cast<std::uint8_t>(c), keys);
  d.timeout(keys);
  std::string out;
  for (const Key& k : keys) out += name(k);
  return out;
}

TEST(KeyDecoder, BytesToKeys) {
  struct {
    std::string bytes;
    std::string keys;
  } cases[] = {
      {"abc\r", "abc<CR>"},
      {"a\r\nb\n", "a<CR>b<CR>"},  // CR LF is one Return
      {"ab\x7f"
       "c",
       "ab<BS>c"},
      {"x\x08", "x<BS>"},
      {"\x03", "<C>"},
      {"\x04", "<D>"},
      {"\x1a", "<Z>"},  // Ctrl-Z
      {"\x1b[5~\x1b[6~", "<PgUp><PgDn>"},
      {"\x1b[5~a", "<PgUp>a"},
      {"\x1b[200~q\x1b[201~", "q"},    // a bracketed paste's marks are no keys
      {"\x1b[I\x1b[Ox", "x"},          // focus in and out
      {"\x1b[?1;2c\x1b[>1;2cx", "x"},  // a terminal's answers
      {"\x1b[1\r", "<CR>"},            // a control key ends a sequence cut short
      {"\x1bO\x03", "<C>"},
      {"\x1b"
       "a"
       "b",
       "b"},                                      // Alt-a
      {"\x1b", "<Esc>"},                          // Escape alone, once no more comes
      {std::string("\t\x01\x00k", 4), "<Tab>k"},  // other control keys are no key
      {"\xc3\xa9", "\x82"},                       // e acute is code page 437's 130
      {"\xe2\x96\x88", "\xdb"},                   // the full block
      {"\xe2\x82\xac", "?"},                      // the euro sign is not in code page 437
      {"\xff"
       "a",
       "?a"},  // invalid UTF-8
      {"\xc3"
       "a",
       "?a"},             // a sequence cut short
      {"\xe2\x96", "?"},  // unfinished at the end
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.bytes;
}

// The cursor and function keys in the forms terminals send them: xterm
// (CSI and SS3, with modifiers), the VT220, rxvt and the Linux console.
TEST(KeyDecoder, CursorAndFunctionKeys) {
  struct {
    std::string bytes;
    std::string keys;
  } cases[] = {
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "<Up><Down><Right><Left>"},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", "<Up><Down><Right><Left>"},  // application mode
      {"\x1b[1;5C\x1b[1;2A\x1bO5D", "<Right><Up><Left>"},       // with Ctrl or Shift
      {"\x1b[a\x1b[d", "<Up><Left>"},                           // rxvt's Shift-arrows
      {"\x1b[H\x1b[F\x1bOH\x1bOF", "<Home><End><Home><End>"},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", "<Home><End><Home><End>"},  // VT220, rxvt
      {"\x1b[2~\x1b[3~\x1b[3;5~", "<Ins><Del><Del>"},
      {"\x1b[5;5~\x1b[6;2~", "<PgUp><PgDn>"},
      {"\t\x1b[Z", "<Tab><BackTab>"},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", "<F1><F2><F3><F4>"},          // xterm
      {"\x1b[1;2P\x1bO2Q", "<F1><F2>"},                          // xterm and Konsole, shifted
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", "<F1><F2><F3><F4>"},  // VT220, rxvt
      {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "<F5><F6><F7><F8><F9><F10>"},
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "<F1><F2><F3><F4><F5>"},  // Linux console
      {"\x1b[23~\x1b[24~\x1b[16~\x1b[99~\x1b[E", ""},  // F11, F12, no key, keypad 5
      {"\x1bOM", "<CR>"},                              // keypad Enter
      {"\x1b\x1b", "<Esc><Esc>"},
      {"\x1b\x1b[A", "<Esc><Up>"},
      {"\x1b\r", "<Esc><CR>"},                   // Escape, then Return before the pause
      {"\x1b[1;99999999999999999999A", "<Up>"},  // a huge modifier number
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.bytes;
}

// Mouse reports: SGR (1006) presses of each button and wheel turns with the
// terminal cell, which in 40 columns is half a display cell; releases, moves
// and cells off the screen are no key. The older X10 form decodes alike.
TEST(KeyDecoder, MouseReports) {
  struct {
    std::string bytes;
    int width;
    std::string keys;
  } cases[] = {
      {"\x1b[<0;12;5M\x1b[<0;12;5m", 80, "<left 5,12>"},
      {"\x1b[<1;1;1M\x1b[<2;80;25M", 80, "<middle 1,1><right 25,80>"},
      {"\x1b[<64;3;4M\x1b[<65;3;4M", 80, "<up 4,3><down 4,3>"},
      {"\x1b[<16;7;2M\x1b[<4;7;2M", 80, "<left 2,7><left 2,7>"},  // with Ctrl, with Shift
      {"\x1b[<32;7;2M\x1b[<35;7;2M\x1b[<3;7;2M", 80, ""},         // moves; no button
      {"\x1b[<66;7;2M\x1b[<128;7;2M", 80, ""},                    // the wheel sideways, button 8
      {"\x1b[<0;81;1M\x1b[<0;1;26M\x1b[<0;0;1M", 80, ""},         // off the screen
      {"\x1b[<0;1;1M\x1b[<0;2;1M\x1b[<0;3;1M\x1b[<0;80;1M", 40,
       "<left 1,1><left 1,1><left 1,2><left 1,40>"},
      {"\x1b[<0;81;1M", 40, ""},
      {"\x1b[<0;5M\x1b[<0;1;2;3M\x1b[<0:1;1;1Mz", 80, "z"},         // malformed
      {"\x1b[M !!\x1b[M#!!\x1b[M`+*", 80, "<left 1,1><up 10,11>"},  // X10, a release
      {"\x1b[M \rq", 80, "<CR>q"},                                  // X10 cut short
      {"\x1b[<0;12;5Mx\x1b[<0;2;3", 80, "<left 5,12>x"},            // cut short at the end
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes, c.width), c.keys) << c.bytes;
}

}  // namespace
}  // namespace volan
