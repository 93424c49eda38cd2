// Numbers as decimal text, the shortest that reads back as the same number:
// the digits the suite shows and writes, as fast as the C++ library's
// writer. The digits are libfmt's (header-only), so the programs need no
// maths library to start; a build without libfmt takes the C++ library's.
//
// Of all the decimals in the form asked for that read back as the number,
// the one of fewest characters is taken; of several, the one nearest the
// number; of two as near, the one whose last digit is even.
#pragma once

#include <string>

namespace volan::os {

// Fixed notation: 0.1, 3, 1708010.2, 1000000015047466219876688855040.
std::string shortest_fixed(float v);
// Scientific notation, at least two exponent digits: 1e-45, 3.4028235e+38.
std::string shortest_scientific(float v);
// Whichever of the two is shorter, fixed when they are as long: 0.25, 1e+21.
std::string shortest(double v);
// Exactly `decimals` digits after the point (none: no point), rounded to the
// nearest, half to even; every float is exact within 149 decimals.
std::string fixed_decimals(float v, int decimals);

}  // namespace volan::os
