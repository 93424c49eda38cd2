#include "web/waiting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace volan::web {
namespace {

TEST(Waiting, TheOldestWithoutTheKeyGoFirstThenTheOldestIdle) {
  Waiting waiting(3);
  std::string gone;
  std::map<char, Waiting::Place> places;
  auto arrive = [&](char name, bool keyed) {
    places.insert_or_assign(name, waiting.wait(keyed, [&gone, name] { gone += name; }));
  };
  arrive('a', true);   // idle after a request with the key
  arrive('b', false);  // no key shown yet
  arrive('c', false);
  arrive('d', false);  // one too many: the oldest without the key goes
  EXPECT_EQ(gone, "b");
  waiting.done(places.at('c'));  // its head came
  arrive('e', true);
  arrive('f', false);
  EXPECT_EQ(gone, "bd");
  arrive('g', false);
  arrive('h', false);
  EXPECT_EQ(gone, "bdfg");
  EXPECT_EQ(waiting.size(), 3u);
  // For a descriptor: then the idle, oldest first.
  EXPECT_TRUE(waiting.let_oldest_go());
  EXPECT_TRUE(waiting.let_oldest_go());
  EXPECT_TRUE(waiting.let_oldest_go());
  EXPECT_FALSE(waiting.let_oldest_go());
  EXPECT_EQ(gone, "bdfghae");
}

}  // namespace
}  // namespace volan::web
