#include "draft/select.h"

#include <gtest/gtest.h>

#include <vector>

namespace volan::draft {
namespace {

constexpr Rgb red{200, 0, 0}, green{0, 200, 0}, black{0, 0, 0};

// Three threads and two picks, each with its own colour, spacing and
// thickness, so a thread that comes out of place shows in every attribute.
Draft marked() {
  Draft d;
  d.title = "Marked";
  d.harnesses = 4;
  d.treadles = 2;
  d.threading = {0b0001, 0b0010, 0b0100};
  d.tieup = {0b0011, 0b1100};
  d.picks = {0b01, 0b10};
  d.warp_colours = {red, green, black};
  d.weft_colours = {green, red};
  d.warp_spacing = {0.1, 0.2, 0.3};
  d.warp_thickness = {1.5, 2.5, 3.5};
  d.weft_spacing = {0.4, 0.5};
  d.weft_thickness = {4.5, 5.5};
  d.warp = {"Centimeters", 0.25, 2};
  d.weft = {"Inches", 0.05, 3};
  d.notes = {"a note"};
  d.other_sections = {{"PRIVATE", {"x=1"}}};
  return d;
}

TEST(SelectThreads, EveryPerThreadAttributeTravelsWithItsThread) {
  Draft d = select_threads(marked(), std::vector<int>{2, 0, 0});
  EXPECT_EQ(d.threading, (std::vector<Mask>{0b0100, 0b0001, 0b0001}));
  EXPECT_EQ(d.warp_colours, (std::vector<Rgb>{black, red, red}));
  EXPECT_EQ(d.warp_spacing, (std::vector<double>{0.3, 0.1, 0.1}));
  EXPECT_EQ(d.warp_thickness, (std::vector<double>{3.5, 1.5, 1.5}));
  // The picks and everything else stay as they were.
  Draft rest = d;
  Draft before = marked();
  rest.threading = before.threading;
  rest.warp_colours = before.warp_colours;
  rest.warp_spacing = before.warp_spacing;
  rest.warp_thickness = before.warp_thickness;
  EXPECT_EQ(rest, before);
}

TEST(SelectThreads, ANewThreadIsUnthreadedWithTheDefaults) {
  // -1, and numbers naming no thread, give a new thread.
  Draft d = select_threads(marked(), std::vector<int>{1, -1, 3, -7});
  EXPECT_EQ(d.threading, (std::vector<Mask>{0b0010, 0, 0, 0}));
  Rgb white{255, 255, 255};
  EXPECT_EQ(d.warp_colours, (std::vector<Rgb>{green, white, white, white}));
  EXPECT_EQ(d.warp_spacing, (std::vector<double>{0.2, 0.25, 0.25, 0.25}));
  EXPECT_EQ(d.warp_thickness, (std::vector<double>{2.5, 2, 2, 2}));
}

TEST(SelectThreads, AnAttributeTheDraftLacksStaysAbsent) {
  Draft plain;
  plain.harnesses = 2;
  plain.threading = {0b01, 0b10};
  Draft d = select_threads(plain, std::vector<int>{1, 1, -1});
  EXPECT_EQ(d.threading, (std::vector<Mask>{0b10, 0b10, 0}));
  EXPECT_TRUE(d.warp_colours.empty());
  EXPECT_TRUE(d.warp_spacing.empty());
  EXPECT_TRUE(d.warp_thickness.empty());
  // From no threads at all, new ones.
  EXPECT_EQ(select_threads(Draft{}, std::vector<int>{-1, -1}).threading, (std::vector<Mask>{0, 0}));
  EXPECT_EQ(select_threads(plain, std::vector<int>{}).threads(), 0);
}

TEST(SelectPicks, EveryPerPickAttributeTravelsWithItsPick) {
  Draft d = select_picks(marked(), std::vector<int>{1, -1, 0, 2});
  EXPECT_EQ(d.picks, (std::vector<Mask>{0b10, 0, 0b01, 0}));
  Rgb blue{0, 0, 170};
  EXPECT_EQ(d.weft_colours, (std::vector<Rgb>{red, blue, green, blue}));
  EXPECT_EQ(d.weft_spacing, (std::vector<double>{0.5, 0.05, 0.4, 0.05}));
  EXPECT_EQ(d.weft_thickness, (std::vector<double>{5.5, 3, 4.5, 3}));
  EXPECT_EQ(d.threading, marked().threading);
  EXPECT_EQ(d.warp_colours, marked().warp_colours);
  EXPECT_EQ(d.tieup, marked().tieup);
}

}  // namespace
}  // namespace volan::draft
