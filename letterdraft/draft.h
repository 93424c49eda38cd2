// A name becomes a four-harness threading: each letter gives a harness, a
// thread goes between two threads that would not lie on neighbouring
// harnesses, the end of the pattern is joined to its beginning, and three
// repeats make the threading. The lift sequence and the drawdown come from it.
//
// Harnesses are the digits "1" to "4"; on four harnesses 1-2, 2-3, 3-4 and
// 4-1 are neighbours.
#pragma once

#include <string>
#include <string_view>

namespace volan::letterdraft {

// One harness digit per character of the name: a capital letter gives the
// digit of its place in the alphabet counted round 1 to 4 (A 1, B 2, C 3,
// D 4, E 1, ...); any other character repeats the digit of the nearest capital
// before it, or gives nothing when no capital came before it.
std::string letter_numbers(std::string_view name);

// One smoothing pass over the threads. Each thread is compared with the one
// after it; where they are not neighbours the table of insertions puts a
// thread between them. A cell rewritten this way holds two digits, so the
// pair after an inserted thread is left to the next pass, and nothing is ever
// inserted after the last thread.
std::string smoothing_pass(std::string_view threads);

// Joins the end of the pattern to its beginning so that the pattern can
// follow itself: when the last and first threads are not neighbours, a "3"
// goes after two even harnesses and a "2" after two odd ones.
std::string join_repeat(std::string_view threading);

// The threading written three times in a row.
std::string three_repeats(std::string_view threading);

// For each pair of neighbouring threads, the two harnesses they lie on, as
// "12", "23", "34" or "41": one pair per pick, one fewer than the threads.
std::string lift_sequence(std::string_view threading);

// One row of the drawdown for one pair of the lift sequence: "X" under each
// thread on either harness of the pair, a blank under every other thread.
std::string drawdown_row(std::string_view threading, std::string_view lift);

}  // namespace volan::letterdraft
