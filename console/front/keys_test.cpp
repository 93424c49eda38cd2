#include "console/front/keys.h"

#include <gtest/gtest.h>

namespace volan {
namespace {

std::string decode(const std::string& bytes) {
  KeyDecoder d;
  std::vector<Key> keys;
  for (char c : bytes) d.feed(static_cast<std::uint8_t>(c), keys);
  d.timeout(keys);
  std::string out;
  for (const Key& k : keys) {
    switch (k.kind) {
      case Key::character:
        out += static_cast<char>(k.ch);
        break;
      case Key::backspace:
        out += "<BS>";
        break;
      case Key::enter:
        out += "<CR>";
        break;
      case Key::ctrl_d:
        out += "<D>";
        break;
      case Key::interrupt:
        out += "<C>";
        break;
      case Key::end_of_input:
        out += "<EOF>";
        break;
      case Key::suspend:
        out += "<Z>";
        break;
      case Key::page_up:
        out += "<PgUp>";
        break;
      case Key::page_down:
        out += "<PgDn>";
        break;
    }
  }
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
      {"\x1b[A\x1b[1;5C\x1bOPz", "z"},  // arrows and function keys are swallowed
      {"\x1b[200~q", "q"},
      {"\x1a", "<Z>"},  // Ctrl-Z
      {"\x1b[5~\x1b[6~", "<PgUp><PgDn>"},
      {"\x1b[5;5~\x1b[15~\x1b[5A", ""},  // with a modifier, F5, a cursor move
      {"\x1b[5~a", "<PgUp>a"},
      {"\x1b[[A\x1b[[Ex", "x"},             // F1 and F5 of the Linux console
      {"\x1bO2P\x1bO5Rx", "x"},             // Shift-F1 and Ctrl-F3 of Konsole
      {"\x1b[<0;12;5M\x1b[I\x1b[Ox", "x"},  // a mouse report, focus in and out
      {"\x1b[1\r", "<CR>"},                 // a control key ends a sequence cut short
      {"\x1bO\x03", "<C>"},
      {"\x1b"
       "a"
       "b",
       "b"},                                 // Alt-a
      {"\x1b", ""},                          // Escape alone
      {std::string("\t\x01\x00k", 4), "k"},  // other control keys type nothing
      {"\xc3\xa9", "\x82"},                  // e acute is code page 437's 130
      {"\xe2\x96\x88", "\xdb"},              // the full block
      {"\xe2\x82\xac", "?"},                 // the euro sign is not in code page 437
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

}  // namespace
}  // namespace volan
