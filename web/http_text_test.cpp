#include "web/http_text.h"

#include <gtest/gtest.h>

namespace volan::web {
namespace {

TEST(Target, PathAndQueryAreDecoded) {
  Target t = parse_target("/file?key=abc&name=a%20b+c.wif&replace&as=%2Fx%2");
  EXPECT_EQ(t.path, "/file");
  EXPECT_EQ(t.query["key"], "abc");
  EXPECT_EQ(t.query["name"], "a b c.wif");
  EXPECT_EQ(t.query.count("replace"), 1u);
  EXPECT_EQ(t.query["replace"], "");
  // An unfinished escape is taken as it stands.
  EXPECT_EQ(t.query["as"], "/x%2");
  EXPECT_EQ(parse_target("/").query.size(), 0u);
  // The first of a name given twice counts.
  EXPECT_EQ(parse_target("/?key=a&key=b").query["key"], "a");
  EXPECT_EQ(percent_decoded("%41%4a%zz%"), "AJ%zz%");
}

TEST(Key, OnlyTheWholeKeyIsTheKey) {
  EXPECT_TRUE(same_key("0123abcd", "0123abcd"));
  for (const char* given : {"", "0123abc", "0123abcde", "0123abce", "1123abcd"})
    EXPECT_FALSE(same_key(given, "0123abcd")) << given;
  EXPECT_FALSE(same_key("", ""));
}

TEST(Json, QuotesBackslashesAndControlsAreEscaped) {
  EXPECT_EQ(json_string("plain.wif"), "\"plain.wif\"");
  EXPECT_EQ(json_string("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
}

}  // namespace
}  // namespace volan::web
