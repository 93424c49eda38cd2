#include "draft/analyse.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace volan::draft {

namespace {

// Numbers distinct bit strings of `words` words in the order they first
// come. Every one is counted, past any loom's limit too: the weaver is told
// how many a cloth needs.
class Distinct {
 public:
  explicit Distinct(int words) : words_(words) {}
  // The number (from 0) of this string, a new one if it is new.
  int number(const std::uint64_t* bits) {
    std::string_view key(reinterpret_cast<const char*>(bits), words_ * sizeof(std::uint64_t));
    return index_.try_emplace(std::string(key), static_cast<int>(index_.size())).first->second;
  }
  int count() const { return static_cast<int>(index_.size()); }

 private:
  int words_;
  std::unordered_map<std::string, int> index_;
};

}  // namespace

Analysis analyse_cloth(const Cloth& cloth) {
  Analysis result;
  int threads = cloth.threads(), picks = cloth.picks();

  // Columns, a bit a pick, gathered from the rows.
  int column_words = (picks + 63) / 64;
  std::vector<std::uint64_t> columns(static_cast<std::size_t>(threads) * column_words);
  for (int p = 0; p < picks; ++p) {
    const std::uint64_t* row = cloth.row(p);
    for (int t = 0; t < threads; ++t)
      if (row[t >> 6] >> (t & 63) & 1)
        columns[static_cast<std::size_t>(t) * column_words + (p >> 6)] |= std::uint64_t{1}
                                                                          << (p & 63);
  }
  std::vector<int> harness_of(threads), first_thread;
  Distinct harnesses(column_words);
  for (int t = 0; t < threads; ++t) {
    int h = harnesses.number(columns.data() + static_cast<std::size_t>(t) * column_words);
    if (h == static_cast<int>(first_thread.size())) first_thread.push_back(t);
    harness_of[t] = h;
  }
  std::vector<int> treadle_of(picks), first_pick;
  Distinct treadles(cloth.row_words());
  for (int p = 0; p < picks; ++p) {
    int r = treadles.number(cloth.row(p));
    if (r == static_cast<int>(first_pick.size())) first_pick.push_back(p);
    treadle_of[p] = r;
  }
  result.harnesses = harnesses.count();
  result.treadles = treadles.count();
  if (result.harnesses > max_harnesses) return result;

  Draft draft;
  draft.harnesses = result.harnesses;
  draft.rising_shed = true;
  draft.threading.resize(threads);
  for (int t = 0; t < threads; ++t) draft.threading[t] = Mask{1} << harness_of[t];
  draft.warp_colours = cloth.warp_colours;
  draft.weft_colours = cloth.weft_colours;
  if (result.treadles > max_treadles) {
    // Each pick lifts the harnesses of the threads its row raises.
    draft.treadles = 0;
    draft.picks.resize(picks);
    for (int p = 0; p < picks; ++p)
      for (int h = 0; h < result.harnesses; ++h)
        if (cloth.warp_up(p, first_thread[h])) draft.picks[p] |= Mask{1} << h;
    result.liftplan = std::move(draft);
    return result;
  }
  draft.treadles = result.treadles;
  draft.tieup.resize(result.treadles);
  for (int r = 0; r < result.treadles; ++r)
    for (int h = 0; h < result.harnesses; ++h)
      if (cloth.warp_up(first_pick[r], first_thread[h])) draft.tieup[r] |= Mask{1} << h;
  draft.picks.resize(picks);
  for (int p = 0; p < picks; ++p) draft.picks[p] = Mask{1} << treadle_of[p];
  result.draft = std::move(draft);
  return result;
}

}  // namespace volan::draft
