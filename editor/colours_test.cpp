#include "editor/colours.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "draft/wif.h"
#include "editor/colour_names.h"

namespace volan::editor {
namespace {

draft::Draft yarns(std::vector<draft::Rgb> warp, std::vector<draft::Rgb> weft) {
  draft::Draft d;
  d.harnesses = 1;
  d.treadles = 1;
  d.threading.assign(warp.size(), 1);
  d.picks.assign(weft.size(), 1);
  d.tieup = {1};
  d.warp_colours = std::move(warp);
  d.weft_colours = std::move(weft);
  return d;
}

TEST(Colours, YarnsCloseTogetherStillShowApart) {
  struct Case {
    const char* what;
    std::vector<draft::Rgb> warp, weft;
    std::vector<int> warp_shown, weft_shown;
  };
  const draft::Rgb red{200, 0, 0}, dark_red{150, 0, 0}, black{0, 0, 0}, white{255, 255, 255};
  const Case cases[] = {
      // Both reds are nearest AA0000; the second takes the nearest still free, brown.
      {"two reds", {red, dark_red, red}, {black}, {4, 6, 4}, {0}},
      {"first come first served", {dark_red, red}, {black}, {4, 6}, {0}},
      {"weft shares a warp colour", {white, black}, {black, white}, {15, 0}, {0, 15}},
      // One yarn colour for everything would hide the weave.
      {"all one colour", {red, red}, {red}, {15, 15}, {1}},
      {"no colours", {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    ThreadColours shown = thread_colours(yarns(c.warp, c.weft));
    EXPECT_EQ(std::vector<int>(shown.warp.begin(), shown.warp.end()), c.warp_shown) << c.what;
    EXPECT_EQ(std::vector<int>(shown.weft.begin(), shown.weft.end()), c.weft_shown) << c.what;
  }
}

TEST(Colours, SixteenGreysAllDistinctSeventeenNot) {
  std::vector<draft::Rgb> greys;
  for (int i = 0; i < 17; ++i) {
    auto v = static_cast<std::uint8_t>(i * 15);
    greys.push_back({v, v, v});
  }
  ThreadColours sixteen =
      thread_colours(yarns(std::vector<draft::Rgb>(greys.begin(), greys.begin() + 16), {}));
  std::set<int> distinct(sixteen.warp.begin(), sixteen.warp.end());
  EXPECT_EQ(distinct.size(), 16u);
  // Past sixteen each yarn simply shows its nearest: the darkest greys are black.
  ThreadColours seventeen = thread_colours(yarns(greys, {}));
  EXPECT_EQ(seventeen.warp[0], 0);
  EXPECT_EQ(seventeen.warp[1], 0);
  EXPECT_EQ(seventeen.warp[16], 15);
}

TEST(Colours, ThreadsWithoutAColourShowPlain) {
  draft::Draft d = yarns({{200, 0, 0}, {0, 0, 170}}, {{0, 0, 0}});
  d.threading.push_back(1);  // a third thread the colours do not reach
  ThreadColours shown = thread_colours(d);
  EXPECT_EQ(std::vector<int>(shown.warp.begin(), shown.warp.end()), (std::vector<int>{4, 1, 15}));
}

// The colours in order of first use, kept as threads and picks change
// colour (a few between looks, as a range coloured at once): the same as
// found afresh. Few colours, so that first uses move often and a colour
// goes and comes back; a side shorter than its threads takes its default.
TEST(YarnOrder, KeptAsColoursChangeAsFoundAfresh) {
  const draft::Rgb few[] = {{0, 0, 128}, {128, 128, 0}, {240, 230, 200}, {200, 0, 0}};
  std::mt19937 random(5);
  auto any = [&] { return few[random() % 4]; };
  draft::Draft d = yarns({}, {});
  for (int t = 0; t < 30; ++t) d.warp_colours.push_back(any());
  for (int p = 0; p < 20; ++p) d.weft_colours.push_back(any());
  d.threading.assign(34, 1);  // four threads without a colour of their own
  d.picks.assign(20, 1);
  YarnOrder order;
  order.take(d);
  EXPECT_EQ(order.in_order(), draft::colours_in_order_of_use(d));
  for (int step = 0; step < 300; ++step) {
    // Told after all of them, each thread or pick once, with its colour before.
    std::map<std::pair<bool, int>, draft::Rgb> before;
    for (int k = random() % 4; k >= 0; --k) {
      bool warp = random() % 2;
      int i = random() % (warp ? 30 : 20);
      draft::Rgb& yarn = warp ? d.warp_colours[i] : d.weft_colours[i];
      before.try_emplace({warp, i}, yarn);
      yarn = any();
    }
    for (auto [at, colour] : before)
      at.first ? order.warp_changed(d, at.second, colour)
               : order.weft_changed(d, at.second, colour);
    ASSERT_EQ(order.in_order(), draft::colours_in_order_of_use(d)) << "step " << step;
  }
}

}  // namespace
}  // namespace volan::editor

namespace volan::editor {
namespace {

TEST(ParseColour, RgbHexAndNamesAsAWeaverTypesThem) {
  struct Case {
    const char* typed;
    std::optional<draft::Rgb> rgb;
  } cases[] = {
      {"200, 30, 40", draft::Rgb{200, 30, 40}},
      {"200 30 40", draft::Rgb{200, 30, 40}},
      {" 0,0,0 ", draft::Rgb{0, 0, 0}},
      {"255,255,255", draft::Rgb{255, 255, 255}},
      {"#C81E28", draft::Rgb{200, 30, 40}},
      {"#c81e28", draft::Rgb{200, 30, 40}},
      {"navy", draft::Rgb{0, 0, 128}},
      {"Olive", draft::Rgb{128, 128, 0}},
      {"NATURAL", draft::Rgb{240, 234, 214}},
      {"sky blue", draft::Rgb{135, 206, 235}},
      {"SkyBlue", draft::Rgb{135, 206, 235}},
      {"gray", draft::Rgb{128, 128, 128}},
      {"256,0,0", std::nullopt},
      {"-1,0,0", std::nullopt},
      {"1,2", std::nullopt},
      {"1,2,3,4", std::nullopt},
      {"1,,2,3", std::nullopt},
      {",1,2,3", std::nullopt},
      {"1,2,3,", std::nullopt},
      {"1.5,2,3", std::nullopt},
      {"#12345", std::nullopt},
      {"#GG0000", std::nullopt},
      {"red green", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_colour(c.typed), c.rgb) << c.typed;
}

}  // namespace
}  // namespace volan::editor
