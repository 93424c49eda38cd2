#include "web/outbox.h"

#include <gtest/gtest.h>

namespace volan::web {
namespace {

std::vector<std::pair<bool, std::string>> drained(Outbox& box) {
  std::vector<std::pair<bool, std::string>> out;
  while (auto m = box.next()) out.emplace_back(m->text, m->bytes);
  return out;
}

TEST(Outbox, TextsKeepTheirOrderScreensOnlyTheNewestBellsACount) {
  Outbox box;
  box.text("{\"session\":\"x\"}");
  box.screen("S1");
  box.bell();
  box.screen("S2");
  for (int i = 0; i < 299; ++i) box.bell();
  box.screen("S3");
  box.text("{\"ended\":\"THE SESSION HAS ENDED\"}");
  EXPECT_EQ(box.waiting(), 4u);
  std::vector<std::pair<bool, std::string>> expected = {
      {true, "{\"session\":\"x\"}"},
      {false, "S3"},
      {false, std::string("B\0\0\x01\x2c", 5)},  // 300 bells
      {true, "{\"ended\":\"THE SESSION HAS ENDED\"}"}};
  EXPECT_EQ(drained(box), expected);
  EXPECT_TRUE(box.empty());
}

TEST(Outbox, WhatIsTakenOutIsNotTouchedByWhatComesAfter) {
  Outbox box;
  box.bell();
  std::optional<Outbox::Message> sending = box.next();
  ASSERT_TRUE(sending);
  // The page is behind: more bells and screens while the first is written.
  for (int i = 0; i < 1000; ++i) {
    box.bell();
    box.screen("S" + std::to_string(i));
  }
  EXPECT_EQ(sending->bytes, std::string("B\0\0\0\x01", 5));
  EXPECT_EQ(box.waiting(), 2u);
  EXPECT_EQ(bell_count(box.next()->bytes), 1000u);
  EXPECT_EQ(box.next()->bytes, "S999");
}

TEST(Outbox, OnlyTheNewestKeysOfferedWaitAndAWaitingScreenIsKnown) {
  Outbox box;
  EXPECT_FALSE(box.screen_waiting());
  box.offer("O1");
  box.screen("S1");
  box.offer("O2");
  EXPECT_TRUE(box.screen_waiting());
  std::vector<std::pair<bool, std::string>> expected = {{false, "O2"}, {false, "S1"}};
  EXPECT_EQ(drained(box), expected);
  EXPECT_FALSE(box.screen_waiting());
}

TEST(Outbox, TextsWaitingAreBounded) {
  Outbox box;
  for (std::size_t i = 0; i < Outbox::most_texts; ++i) EXPECT_TRUE(box.text("t"));
  EXPECT_FALSE(box.text("one too many"));
  box.next();
  EXPECT_TRUE(box.text("room again"));
}

TEST(Outbox, BellMessagesCarryTheirCount) {
  EXPECT_EQ(bell_message(1), std::string("B\0\0\0\x01", 5));
  EXPECT_EQ(bell_count(bell_message(0x01020304)), 0x01020304u);
  EXPECT_EQ(bell_count("B"), std::nullopt);
  EXPECT_EQ(bell_count(std::string("S\0\0\0\x01", 5)), std::nullopt);
}

}  // namespace
}  // namespace volan::web
