#include "draft/draft.h"

#include <algorithm>

namespace volan::draft {

namespace {

Mask all_harnesses(int harnesses) {
  if (harnesses <= 0) return 0;
  return harnesses >= 64 ? ~Mask{0} : (Mask{1} << harnesses) - 1;
}

}  // namespace

// A liftplan pick names the harnesses its shed is made from, as a treadle
// tied to them would: with a rising shed they rise, with a sinking shed they
// sink and the others rise. So a liftplan and the tie-up of one treadle per
// pick weave the same cloth on either kind of loom.
Mask raised(const Draft& draft, int pick) {
  if (pick < 0 || pick >= draft.pick_count()) return 0;
  Mask moved = 0;
  if (draft.liftplan()) {
    moved = draft.picks[pick];
  } else {
    Mask treadles = draft.picks[pick];
    int tied = std::min(static_cast<int>(draft.tieup.size()), max_treadles);
    for (int t = 0; t < tied; ++t)
      if (treadles >> t & 1) moved |= draft.tieup[t];
  }
  Mask all = all_harnesses(draft.harnesses);
  return (draft.rising_shed ? moved : ~moved) & all;
}

Draft liftplan_of(const Draft& draft) {
  if (draft.liftplan()) return draft;
  Draft lifted = draft;
  for (Mask& pick : lifted.picks) {
    Mask up = 0;
    for (int t = 0; t < draft.treadles && t < static_cast<int>(draft.tieup.size()); ++t)
      if (pick >> t & 1) up |= draft.tieup[t];
    pick = up & all_harnesses(draft.harnesses);
  }
  lifted.treadles = 0;
  lifted.tieup.clear();
  return lifted;
}

Drawdown weave(const Draft& draft) {
  return weave(draft, 0, draft.pick_count(), 0, draft.threads());
}

// Each crossing is one AND of the thread's harnesses with the pick's raised
// harnesses: the warp is on top where they meet. An unthreaded thread (no
// harnesses) is never raised.
Drawdown weave(const Draft& draft, int first_pick, int picks, int first_thread, int threads) {
  auto clip = [](int first, int count, int size, int& from, int& n) {
    long long begin = std::clamp<long long>(first, 0, size);
    long long end =
        std::clamp<long long>(static_cast<long long>(first) + std::max(count, 0), begin, size);
    from = static_cast<int>(begin);
    n = static_cast<int>(end - begin);
  };
  Drawdown down;
  clip(first_pick, picks, draft.pick_count(), down.first_pick, down.picks);
  clip(first_thread, threads, draft.threads(), down.first_thread, down.threads);
  down.warp_up.resize(static_cast<std::size_t>(down.picks) * down.threads);
  const Mask* threading = draft.threading.data() + down.first_thread;
  std::uint8_t* row = down.warp_up.data();
  for (int p = 0; p < down.picks; ++p, row += down.threads) {
    Mask up = raised(draft, down.first_pick + p);
    for (int t = 0; t < down.threads; ++t) row[t] = (threading[t] & up) != 0;
  }
  return down;
}

}  // namespace volan::draft
