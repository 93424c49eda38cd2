#include "weaving/threading.h"

#include <algorithm>

namespace volan::weaving {

std::vector<int> group_ends(int ends, const ThreadingPlace& place, bool end1_right) {
  std::vector<int> out;
  const int group = std::max(1, place.group);
  for (int k = std::max(0, place.done); k < ends && k < place.done + group; ++k) {
    int position = place.right_to_left ? ends - 1 - k : k;  // from the left, from 0
    out.push_back(end1_right ? ends - position : position + 1);
  }
  return out;
}

ThreadingPlace next_group(int ends, ThreadingPlace place) {
  const int group = std::max(1, place.group);
  if (place.done + group < ends) place.done += group;
  return place;
}

ThreadingPlace group_before(ThreadingPlace place) {
  place.done = std::max(0, place.done - std::max(1, place.group));
  return place;
}

draft::Mask harnesses_of(const draft::Draft& draft, const std::vector<int>& ends) {
  draft::Mask m = 0;
  for (int e : ends)
    if (e >= 1 && e <= draft.threads()) m |= draft.threading[e - 1];
  return m;
}

}  // namespace volan::weaving
