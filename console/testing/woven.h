// The tests' view of a draft file a program wrote: read back with the draft
// library and woven, one text per pick (pick 1 first), one character per
// warp thread (thread 1 first): "X" where the warp is on top, "." where the
// weft is. Each program's test turns what its screen shows into the same
// form.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draft/draft.h"
#include "draft/wif.h"

namespace volan::test_support {

inline draft::Draft read_draft(const std::string& path) {
  draft::ReadResult read = draft::read_wif_file(path);
  EXPECT_TRUE(read.draft) << draft::describe(read.refusal, path);
  return read.draft ? *read.draft : draft::Draft{};
}

inline std::vector<std::string> woven(const draft::Draft& draft) {
  draft::Drawdown cloth = draft::weave(draft);
  std::vector<std::string> picks;
  for (int p = 0; p < cloth.picks; ++p) {
    std::string row;
    for (int t = 0; t < cloth.threads; ++t) row += cloth.warp_on_top(p, t) ? 'X' : '.';
    picks.push_back(row);
  }
  return picks;
}

inline std::vector<std::string> woven(const std::string& path) { return woven(read_draft(path)); }

}  // namespace volan::test_support
