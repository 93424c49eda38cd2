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

TEST(Host, OnlyTheNamesTheServerWasStartedForAreKnown) {
  std::vector<std::string> hosts = host_names("::1", 8080, {"Weaving.Example"});
  EXPECT_EQ(hosts, (std::vector<std::string>{"127.0.0.1:8080", "localhost:8080", "[::1]:8080",
                                             "weaving.example:8080"}));
  EXPECT_EQ(host_names("192.168.1.5", 80, {}).back(), "192.168.1.5:80");
  struct Case {
    const char* given;
    std::optional<std::string> known;
  } cases[] = {
      {"127.0.0.1:8080", "127.0.0.1:8080"},
      {"LOCALHOST:8080", "localhost:8080"},
      {"weaving.example:8080", "weaving.example:8080"},
      {"127.0.0.1", std::nullopt},
      {"127.0.0.1:8081", std::nullopt},
      {"evil.example:8080", std::nullopt},
      {"127.0.0.1:8080; script-src *", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(known_host(c.given, hosts), c.known) << c.given;
}

TEST(Host, ANameGivenIsLettersDigitsDotsAndDashesOrAnAddress) {
  for (const char* good : {"weaving.local", "my-loom", "10.0.0.7", "[fe80::1]"})
    EXPECT_TRUE(is_host_name(good)) << good;
  for (const char* bad : {"", "a b", "a;b", "a:80", "[zz]", "a/b", "\"x\""})
    EXPECT_FALSE(is_host_name(bad)) << bad;
}

}  // namespace
}  // namespace volan::web
