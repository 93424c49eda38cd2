#include "weaving/kept.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "console/testing/temp_folder.h"
#include "weaving/fixtures_test.h"

namespace volan::weaving {
namespace {

using test_support::InTempFolder;

TEST(DraftKey, FoundByWhatIsWovenAlone) {
  draft::Draft d = fixtures::twill();
  const std::string key = draft_key(d);
  EXPECT_EQ(key.size(), 32u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);

  draft::Draft renamed = d;
  renamed.title = "ANOTHER NAME";
  renamed.notes = {"a note"};
  renamed.warp_colours.assign(4, {1, 1, 1});
  EXPECT_EQ(draft_key(renamed), key);

  struct Case {
    const char* what;
    void (*edit)(draft::Draft&);
  } edits[] = {
      {"a thread moved", [](draft::Draft& e) { e.threading[1] = fixtures::on({3}); }},
      {"a tie changed", [](draft::Draft& e) { e.tieup[0] = fixtures::on({1}); }},
      {"a pick changed", [](draft::Draft& e) { e.picks[3] = fixtures::on({1}); }},
      {"a pick added", [](draft::Draft& e) { e.picks.push_back(fixtures::on({1})); }},
      {"sinking shed", [](draft::Draft& e) { e.rising_shed = false; }},
      {"weft coloured",
       [](draft::Draft& e) {
         e.weft_colours.assign(4, {9, 9, 9});
       }},
      {"a harness more", [](draft::Draft& e) { e.harnesses = 5; }},
  };
  std::set<std::string> keys{key};
  for (const Case& c : edits) {
    draft::Draft e = d;
    c.edit(e);
    EXPECT_TRUE(keys.insert(draft_key(e)).second) << c.what;
  }
}

TEST(PlaceBookPath, FollowsTheBaseDirectories) {
  struct Case {
    const char *state, *home;
    std::string path;
  } cases[] = {
      {"/s", "/h", "/s/volan/places.db"},
      {nullptr, "/h", "/h/.local/state/volan/places.db"},
      {"", "/h", "/h/.local/state/volan/places.db"},
      {"relative/state", "/h", "/h/.local/state/volan/places.db"},
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(place_book_path(c.state, c.home), c.path) << (c.state ? c.state : "(unset)");
}

TEST(DayNamed, TheDayAndMonthAndAnotherYear) {
  std::tm day{};
  day.tm_mday = 2;
  day.tm_mon = 0;
  day.tm_year = 2027 - 1900;
  EXPECT_EQ(day_named(day, 2027), "2 JANUARY");
  day.tm_mday = 31;
  day.tm_mon = 11;
  day.tm_year = 2026 - 1900;
  EXPECT_EQ(day_named(day, 2027), "31 DECEMBER 2026");
}

class Book : public InTempFolder {
 protected:
  std::unique_ptr<PlaceBook> open(const std::string& name = "state/volan/places.db") {
    auto book = open_place_book(path(name));
    if (auto* why = std::get_if<std::string>(&book)) ADD_FAILURE() << *why;
    return book.index() == 0 ? std::move(std::get<0>(book)) : nullptr;
  }
  static KeptPlace at(int repeat, int pick, std::int64_t saved = 1000) {
    KeptPlace k;
    k.place = {{Step::tabby, repeat, pick}, false, true, {true, true}};
    k.threading = {4, true, 12};
    k.saved = saved;
    return k;
  }
};

TEST_F(Book, KeepsEveryPartOfThePlaceAcrossSessions) {
  {
    auto book = open();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->find("abc"), std::nullopt);
    EXPECT_EQ(book->keep("abc", at(3, 56)), std::nullopt);
    EXPECT_EQ(book->keep("abc", at(3, 57, 2000)), std::nullopt);  // the later one replaces it
  }
  auto again = open();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->find("abc"), at(3, 57, 2000));
  EXPECT_EQ(again->find("abd"), std::nullopt);
}

TEST_F(Book, ForgetsAllButTheLastHundredDraftsUsed) {
  auto book = open();
  ASSERT_TRUE(book);
  for (int i = 0; i < 101; ++i) {
    ASSERT_EQ(book->keep("draft" + std::to_string(i), at(1, i)), std::nullopt);
    if (i == 50) {
      ASSERT_EQ(book->keep("draft0", at(2, 0)), std::nullopt);  // used again
    }
  }
  EXPECT_EQ(book->find("draft0"), at(2, 0));
  EXPECT_EQ(book->find("draft1"), std::nullopt);
  EXPECT_EQ(book->find("draft2"), at(1, 2));
  EXPECT_EQ(book->find("draft100"), at(1, 100));
}

TEST_F(Book, TwoSessionsKeepingAtOnce) {
  auto first = open();
  auto second = open();
  ASSERT_TRUE(first && second);
  auto keep_many = [](PlaceBook* book, std::string name, int* failures) {
    for (int i = 0; i < 40; ++i)
      if (book->keep(name + std::to_string(i % 10), at(1, i))) ++*failures;
  };
  int failures_a = 0, failures_b = 0;
  std::thread a(keep_many, first.get(), "a", &failures_a);
  std::thread b(keep_many, second.get(), "b", &failures_b);
  a.join();
  b.join();
  EXPECT_EQ(failures_a + failures_b, 0);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(first->find("b" + std::to_string(i)), at(1, 30 + i));
    EXPECT_EQ(second->find("a" + std::to_string(i)), at(1, 30 + i));
  }
}

TEST_F(Book, RefusalsInOneLine) {
  test_support::write_file(path("junk.db"), std::string(4096, 'x'));
  auto junk = open_place_book(path("junk.db"));
  ASSERT_EQ(junk.index(), 1u);
  EXPECT_EQ(std::get<1>(junk), "THE PLACE IS NOT KEPT: FILE IS NOT A DATABASE");

  test_support::write_file(path("file"), "");
  auto blocked = open_place_book(path("file/volan/places.db"));
  ASSERT_EQ(blocked.index(), 1u);
  // The folder named as it is: a path in capitals is another path.
  EXPECT_NE(std::get<1>(blocked).find("CANNOT MAKE " + path("file/volan") + ": "),
            std::string::npos)
      << std::get<1>(blocked);

  auto nowhere = open_place_book("");
  ASSERT_EQ(nowhere.index(), 1u);
  EXPECT_EQ(std::get<1>(nowhere), "THE PLACE IS NOT KEPT: NO HOME FOLDER IS SET");
}

}  // namespace
}  // namespace volan::weaving
