// A woven cloth on its own, without the loom that wove it: which thread is
// on top at every crossing, and the yarn colours. Packed a bit a crossing,
// so that the largest cloth (10,000 by 10,000) stays small.
#pragma once

#include <cstdint>
#include <vector>

#include "draft/draft.h"

namespace volan::draft {

class Cloth {
 public:
  Cloth() = default;
  Cloth(int threads, int picks);

  int threads() const { return threads_; }
  int picks() const { return picks_; }
  // From 0; true where the warp is on top.
  bool warp_up(int pick, int thread) const { return row(pick)[thread >> 6] >> (thread & 63) & 1; }
  void set_warp_up(int pick, int thread, bool up) {
    std::uint64_t bit = std::uint64_t{1} << (thread & 63);
    std::uint64_t& word = row_words(pick)[thread >> 6];
    word = up ? word | bit : word & ~bit;
  }
  // A pick's crossings, a bit a thread, thread 0 in bit 0 of word 0.
  const std::uint64_t* row(int pick) const { return bits_.data() + pick * words_; }
  int row_words() const { return words_; }

  // One per thread and one per pick, or empty: the cloth has no colours.
  std::vector<Rgb> warp_colours;
  std::vector<Rgb> weft_colours;

  friend bool operator==(const Cloth&, const Cloth&) = default;

 private:
  std::uint64_t* row_words(int pick) { return bits_.data() + pick * words_; }
  int threads_ = 0, picks_ = 0, words_ = 0;
  std::vector<std::uint64_t> bits_;
};

// The cloth a draft weaves, with its colours.
Cloth weave_cloth(const Draft& draft);

}  // namespace volan::draft
