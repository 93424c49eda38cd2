#include <gtest/gtest.h>

#include "loom/driver.h"

namespace volan::loom {
namespace {

TEST(LoomConfig, ReadsWhatItWrites) {
  Config c;
  c.kind = Kind::avl_cd4;
  c.host = "169.254.128.3";
  c.port = 2323;
  c.harnesses = 24;
  c.negative = true;
  c.end1_right = true;
  auto back = parse_config(format_config(c));
  ASSERT_TRUE(std::holds_alternative<Config>(back)) << std::get<std::string>(back);
  EXPECT_EQ(std::get<Config>(back), c);
}

TEST(LoomConfig, ReadsAHandWrittenFile) {
  auto c = parse_config(
      "# my loom\n"
      "loom toika\n"
      "device /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0\n"
      "  harnesses   16  \r\n"
      "\n"
      "dobby negative\n");
  ASSERT_TRUE(std::holds_alternative<Config>(c));
  const Config& got = std::get<Config>(c);
  EXPECT_EQ(got.kind, Kind::toika);
  EXPECT_EQ(got.device, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0");
  EXPECT_EQ(got.harnesses, 16);
  EXPECT_TRUE(got.negative);
  EXPECT_FALSE(got.end1_right);
}

TEST(LoomConfig, ARefusalNamesTheLine) {
  struct Case {
    const char* text;
    const char* refusal;
  } cases[] = {
      {"loom seguin\nloom avl\n", "LINE 2: NO LOOM IS CALLED \"avl\""},
      {"harnesses 65\n", "LINE 1: THE HARNESSES ARE A NUMBER FROM 0 TO 64"},
      {"harnesses 8x\n", "LINE 1: THE HARNESSES ARE A NUMBER FROM 0 TO 64"},
      {"\n\nport 0\n", "LINE 3: A PORT IS A NUMBER FROM 1 TO 65535"},
      {"dobby sinking\n", "LINE 1: THE DOBBY IS POSITIVE OR NEGATIVE"},
      {"end1 middle\n", "LINE 1: END 1 IS LEFT OR RIGHT"},
      {"speed 9600\n", "LINE 1: UNKNOWN SETTING \"SPEED\""},
  };
  for (const auto& c : cases) {
    auto r = parse_config(c.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.text;
    EXPECT_EQ(std::get<std::string>(r), c.refusal);
  }
}

TEST(LoomConfig, EveryKindHasTheNameTheCommandLineUses) {
  const char* names[] = {"none",  "avl-cd1", "avl-cd2",      "avl-cd4",     "seguin",
                         "toika", "leclerc", "arm-patronic", "arm-designer"};
  int i = 0;
  for (Kind k : all_kinds) {
    EXPECT_EQ(name_of(k), names[i]);
    EXPECT_EQ(kind_named(names[i]), k);
    ++i;
  }
  EXPECT_EQ(kind_named("avl-cd3"), std::nullopt);
}

TEST(LoomConfig, HarnessesAreRaisedToWhatTheLoomTakes) {
  struct Case {
    Kind kind;
    int asked, taken;
  } cases[] = {
      {Kind::toika, 12, 16},   {Kind::toika, 16, 16},   {Kind::toika, 1, 8},
      {Kind::leclerc, 10, 16}, {Kind::avl_cd2, 10, 12}, {Kind::avl_cd2, 4, 4},
      {Kind::seguin, 11, 11},  {Kind::none, 5, 5},      {Kind::toika, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(harnesses_taken(c.kind, c.asked), c.taken) << name_of(c.kind);
}

TEST(LoomConfig, EachLoomIsWiredAsItsMakerWiredIt) {
  struct Case {
    Kind kind;
    int baud;
    char parity;
    int data, stop;
  } cases[] = {
      {Kind::avl_cd1, 1200, 'E', 7, 2},      {Kind::avl_cd2, 9600, 'N', 8, 1},
      {Kind::avl_cd4, 9600, 'N', 8, 1},      {Kind::seguin, 9600, 'N', 8, 1},
      {Kind::toika, 9600, 'N', 8, 1},        {Kind::leclerc, 9600, 'N', 8, 1},
      {Kind::arm_patronic, 4800, 'E', 7, 1}, {Kind::arm_designer, 2400, 'N', 8, 2},
  };
  for (const auto& c : cases) {
    Config config;
    config.kind = c.kind;
    auto s = link_settings(config);
    EXPECT_EQ(s.baud, c.baud) << name_of(c.kind);
    EXPECT_EQ(s.parity, c.parity) << name_of(c.kind);
    EXPECT_EQ(s.data_bits, c.data) << name_of(c.kind);
    EXPECT_EQ(s.stop_bits, c.stop) << name_of(c.kind);
    EXPECT_FALSE(s.tcp);
  }
  Config network;
  network.kind = Kind::avl_cd4;
  network.host = "loom.local";
  EXPECT_TRUE(link_settings(network).tcp);
  EXPECT_EQ(link_settings(network).default_port, 23);
}

}  // namespace
}  // namespace volan::loom
