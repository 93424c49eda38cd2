// The lesson's drawdown: from a threading, a tie-up and a treadling, one row
// per weft thread with a star wherever the warp thread's harness is tied to
// the treadle that weft is woven on.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace volan::lesson {

// The tables of the lesson. The weaver types 20 warp threads, 6 treadles and
// 14 weft threads; the tables are larger, and entries never typed hold 0.
inline constexpr int threading_size = 80;  // warp threads 1 to 80
inline constexpr int tie_up_size = 21;     // treadles 0 to 20
inline constexpr int treadling_size = 40;  // weft threads 1 to 40

inline constexpr int lesson_threads = 20;
inline constexpr int lesson_treadles = 6;
inline constexpr int lesson_wefts = 14;

// A treadle, when pressed, lifts the harnesses tied to it; in the lesson two
// harnesses are tied to each treadle.
struct TreadleTie {
  float first = 0;
  float second = 0;
};

// The tie-up entry a treadling number selects. `tie_up` holds treadle 0
// first. A number that is not a whole number naming an entry of the table
// selects none, which reads as both harnesses 0, like a treadle never typed.
TreadleTie tie_of(std::span<const TreadleTie> tie_up, float treadle);

// One row per entry of `treadling`, top row first; each row one character per
// entry of `threading`: "*" where the thread's harness equals the first or the
// second harness of the weft's treadle, " " elsewhere. Harnesses compare by
// exact equality and are not checked against any number of harnesses.
std::vector<std::string> drawdown(std::span<const float> threading,
                                  std::span<const TreadleTie> tie_up,
                                  std::span<const float> treadling);

}  // namespace volan::lesson
