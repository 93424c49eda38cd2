// For the tests of the readers of other programs' files: a draft read from
// one weaves the cloth its WIF twin weaves, in the same colours.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "draft/draft.h"
#include "draft/wif.h"

namespace volan::draft::test_support {

inline Draft read_wif_twin(const std::string& text) {
  ReadResult r = parse_wif(text);
  EXPECT_TRUE(r.draft) << describe(r.refusal, "twin.wif");
  return r.draft.value_or(Draft{});
}

inline void expect_same_cloth(const Draft& read, const Draft& twin) {
  EXPECT_EQ(read.harnesses, twin.harnesses);
  EXPECT_EQ(read.treadles, twin.treadles);
  EXPECT_EQ(read.rising_shed, twin.rising_shed);
  EXPECT_EQ(read.threading, twin.threading);
  EXPECT_EQ(read.tieup, twin.tieup);
  EXPECT_EQ(read.picks, twin.picks);
  EXPECT_EQ(read.warp_colours, twin.warp_colours);
  EXPECT_EQ(read.weft_colours, twin.weft_colours);
  EXPECT_EQ(weave(read).warp_up, weave(twin).warp_up);
}

}  // namespace volan::draft::test_support
