// The pictures of drafts the real server makes: the small one the file list
// shows beside each draft, and the whole one AS PNG downloads.
#include <gtest/gtest.h>

#include "draft/wif.h"
#include "web/live_server.h"

namespace volan::web_testing {
namespace {

// A point twill on eight harnesses, `size` threads by `size` picks.
std::string point_twill(int size) {
  const int point[14] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1};
  draft::Draft d;
  d.title = "Point twill";
  d.program = "TEST";
  d.harnesses = 8;
  d.treadles = 8;
  for (int t = 0; t < 8; ++t) d.tieup.push_back((0b111u << t | 0b111u >> (8 - t)) & 0xFF);
  for (int t = 0; t < size; ++t) d.threading.push_back(draft::Mask{1} << point[t % 14]);
  for (int p = 0; p < size; ++p) d.picks.push_back(draft::Mask{1} << point[p % 14]);
  return draft::format_wif(d);
}

// A PNG's width and height, from its header; 0 by 0 for no PNG.
std::pair<int, int> png_size(const std::string& png) {
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto at = [&](int i) {
    int n = 0;
    for (int k = 0; k < 4; ++k) n = n << 8 | static_cast<unsigned char>(png[i + k]);
    return n;
  };
  return {at(16), at(20)};
}

TEST_F(Server, TheListsPictureOfALargeDraftIsSmallAndAsPngIsWhole) {
  PageSocket page;
  std::string s = "&session=" + open_page(page);
  auto file = [&](const std::string& name, const std::string& more = "") {
    return with_key("/file", s + "&name=" + name + more);
  };
  ASSERT_EQ(request(http::verb::post, file("large.wif"), point_twill(3000)).status, 201);
  ASSERT_EQ(request(http::verb::post, file("huge.wif"), point_twill(10000)).status, 201);

  Reply small = get(file("large.wif", "&as=png&small=yes"));
  ASSERT_EQ(small.status, 200) << small.body;
  EXPECT_EQ(small.type, "image/png");
  auto [width, height] = png_size(small.body);
  EXPECT_EQ(width, 256);
  EXPECT_EQ(height, 256);
  // The whole picture, not the small one kept for the list, and the small
  // one again after it: 3,011 cells of 3 pixels and a line.
  for (int round = 0; round < 2; ++round) {
    Reply whole = get(file("large.wif", "&as=png"));
    ASSERT_EQ(whole.status, 200) << whole.body;
    EXPECT_EQ(png_size(whole.body), std::make_pair(9034, 9034));
    EXPECT_EQ(get(file("large.wif", "&as=png&small=yes")).body, small.body);
  }

  // Too large for the usual cells, yet listed with a picture, and drawn
  // whole at a pixel a crossing.
  Reply huge = get(file("huge.wif", "&as=png&small=yes"));
  ASSERT_EQ(huge.status, 200) << huge.body;
  EXPECT_EQ(png_size(huge.body), std::make_pair(256, 256));
  Reply whole = get(file("huge.wif", "&as=png"));
  ASSERT_EQ(whole.status, 200) << whole.body;
  EXPECT_EQ(png_size(whole.body), std::make_pair(10011, 10011));
}

}  // namespace
}  // namespace volan::web_testing
