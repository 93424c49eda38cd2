// Threading the loom with the weaving screen's help: the warp ends walked
// across the loom one at a time or in groups, from either side, each end's
// harness shown (and, on a dobby, lifted, so its heddles stand out). Plain
// values, no console.
#pragma once

#include <vector>

#include "draft/draft.h"

namespace volan::weaving {

struct ThreadingPlace {
  int group = 1;               // ends threaded at a time
  bool right_to_left = false;  // walking across the loom from its right side
  int done = 0;                // ends of the walk before the group now shown
  bool operator==(const ThreadingPlace&) const = default;
};

// The end numbers (from 1) of the group at the place, in the order they are
// threaded: across the loom from the side walked from, end 1 on the left
// unless `end1_right`. Empty past the last end.
std::vector<int> group_ends(int ends, const ThreadingPlace& place, bool end1_right);
// The next group (the last one stays), and the one before (the first stays).
ThreadingPlace next_group(int ends, ThreadingPlace place);
ThreadingPlace group_before(ThreadingPlace place);
// The harnesses the ends are threaded on.
draft::Mask harnesses_of(const draft::Draft& draft, const std::vector<int>& ends);

}  // namespace volan::weaving
