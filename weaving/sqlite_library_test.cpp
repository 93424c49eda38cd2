#include "weaving/sqlite_library.h"

#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <string_view>

#include "console/testing/temp_folder.h"
#include "weaving/kept.h"

namespace volan::weaving {
namespace {

bool sqlite_mapped() {
  return dl_iterate_phdr(
             [](dl_phdr_info* info, std::size_t, void*) {
               return std::string_view(info->dlpi_name).find("libsqlite3") != std::string_view::npos
                          ? 1
                          : 0;
             },
             nullptr) != 0;
}

// What a fresh process sees: 0 when SQLite was not there at its start,
// came with the first book opened, and keeps and finds a place.
int first_look_up(const std::string& book_path) {
  if (sqlite_mapped()) return 2;
  auto opened = open_place_book(book_path);
  if (opened.index() != 0 || !sqlite_mapped()) return 3;
  auto& book = std::get<0>(opened);
  KeptPlace k;
  k.place.step = {Step::pattern, 2, 7};
  k.saved = 1234;
  if (book->keep("draft", k) || book->find("draft") != k) return 4;
  return 0;
}

using SqliteLoaded = test_support::InTempFolder;

TEST_F(SqliteLoaded, OnlyWhenAPlaceIsFirstLookedUp) {
  // In a process of its own, started afresh: another test in this one may
  // have loaded the library already.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(first_look_up(path("state/volan/places.db"))),
              ::testing::ExitedWithCode(0), "");
}

TEST(SqliteLibrary, WhyItCannotBeLoadedInOneLine) {
  struct Case {
    const char* soname;
    std::string why;
  } cases[] = {
      {"libvolan-none.so.0",
       "THE PLACE IS NOT KEPT: SQLITE CANNOT BE LOADED: LIBVOLAN-NONE.SO.0: CANNOT OPEN SHARED "
       "OBJECT FILE: NO SUCH FILE OR DIRECTORY"},
      {"libc.so.6",
       "THE PLACE IS NOT KEPT: SQLITE CANNOT BE LOADED: LIBC.SO.6 HAS NO SQLITE3_OPEN_V2"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(load_sqlite_library(c.soname, why), nullptr) << c.soname;
    EXPECT_EQ(why, c.why);
  }
  std::string why;
  auto loaded = load_sqlite_library(sqlite_soname, why);
  ASSERT_NE(loaded, nullptr) << why;
  EXPECT_EQ(why, "");
}

}  // namespace
}  // namespace volan::weaving
