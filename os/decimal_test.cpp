#include "os/decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace volan::os {
namespace {

TEST(Decimal, ShortestTextsThatReadBack) {
  struct Case {
    float v;
    const char* fixed;
    const char* scientific;
  } cases[] = {
      {0.1f, "0.1", "1e-01"},
      {0.0f, "0", "0e+00"},
      {3.0f, "3", "3e+00"},
      {1708010.25f, "1708010.2", "1.7080102e+06"},
      {16777216.0f, "16777216", "1.6777216e+07"},
      {1e30f, "1000000015047466219876688855040", "1e+30"},
      {1e-45f, "0.000000000000000000000000000000000000000000001", "1e-45"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440",
       "3.4028235e+38"},
      {0.0001f, "0.0001", "1e-04"},
      {2.675f, "2.675", "2.675e+00"},
      {-12.5f, "-12.5", "-1.25e+01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortest_fixed(c.v), c.fixed) << c.v;
    EXPECT_EQ(shortest_scientific(c.v), c.scientific) << c.v;
  }
  EXPECT_EQ(shortest(0.25), "0.25");
  EXPECT_EQ(shortest(1e21), "1e+21");
  EXPECT_EQ(shortest(123456.0), "123456");
  EXPECT_EQ(shortest(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(shortest(5e-324), "5e-324");
  EXPECT_EQ(shortest(0.001), "0.001");  // as long as 1e-03: fixed
  EXPECT_EQ(shortest(0.0001), "1e-04");
  EXPECT_EQ(shortest(-2.2250738585072014e-300), "-2.2250738585072014e-300");
  // As long either way: fixed, every whole digit as it is.
  EXPECT_EQ(shortest(9999999999999999e5), "999999999999999868928");
  EXPECT_EQ(shortest(1.2345678901234567e17), "123456789012345664");
  EXPECT_EQ(shortest(-0.0), "-0");
  EXPECT_EQ(fixed_decimals(1708010.25f, 1), "1708010.2");  // exactly half: to even
  EXPECT_EQ(fixed_decimals(0.5f, 0), "0");
  EXPECT_EQ(fixed_decimals(2.675f, 3), "2.675");
}

// The texts are those of the C++ library's shortest forms, which follow the
// same rule, for floats and doubles of every kind: powers of two (where the
// gap below is half the gap above), the smallest and largest, and random
// bit patterns.
std::string reference(float v, std::chars_format f) {
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, v, f);
  return std::string(buf, r.ptr);
}
std::string reference(double v) {
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
std::string reference_decimals(float v, int decimals) {
  char buf[256];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

void expect_float(float v) {
  ASSERT_EQ(shortest_fixed(v), reference(v, std::chars_format::fixed)) << v;
  ASSERT_EQ(shortest_scientific(v), reference(v, std::chars_format::scientific)) << v;
}

TEST(Decimal, FloatsAsTheLibraryWritesThem) {
  for (int e = -149; e <= 127; ++e)
    for (float m : {1.0f, 1.5f, 1.9999999f}) {
      float v = std::ldexp(m, e);
      expect_float(v);
      expect_float(std::nextafter(v, 0.0f));
      expect_float(std::nextafter(v, std::numeric_limits<float>::infinity()));
    }
  for (int i = 1; i < 20000; ++i) expect_float(static_cast<float>(i) / 100.0f);
  // Bit patterns across the whole range, every sign and exponent.
  for (std::uint64_t bits = 1; bits < 0x100000000; bits += 4093) {
    float v;
    std::uint32_t b = static_cast<std::uint32_t>(bits);
    std::memcpy(&v, &b, sizeof v);
    if (std::isfinite(v)) expect_float(v);
  }
  std::mt19937 random(7);
  for (int i = 0; i < 60000; ++i) {
    std::uint32_t bits = random();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    expect_float(v);
    if (i % 10 == 0) {
      ASSERT_EQ(fixed_decimals(v, 150), reference_decimals(v, 150)) << v;
      ASSERT_EQ(fixed_decimals(v, 2), reference_decimals(v, 2)) << v;
    }
  }
}

TEST(Decimal, DoublesAsTheLibraryWritesThem) {
  for (int e = -1074; e <= 1023; e += 7) {
    double v = std::ldexp(1.0, e);
    ASSERT_EQ(shortest(v), reference(v)) << v;
    ASSERT_EQ(shortest(std::nextafter(v, 0.0)), reference(std::nextafter(v, 0.0))) << v;
  }
  for (double v : {0.0, 1.0, 0.5, 2.54, 0.1, 100.0, 1e22, 1e23, 9007199254740993.0, 1e-3, 1e-4,
                   1.5e-4, 123456789012.0, 1e15, 1e16, 1.25e17, 0.000123456,
                   std::numeric_limits<double>::max(), std::numeric_limits<double>::min()})
    ASSERT_EQ(shortest(v), reference(v)) << v;
  std::mt19937_64 random(11);
  for (int i = 0; i < 100000; ++i) {
    std::uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(shortest(v), reference(v)) << v;
    double small = static_cast<double>(bits % 100000) / 1000.0;  // a spacing as typed
    ASSERT_EQ(shortest(small), reference(small)) << small;
  }
}

}  // namespace
}  // namespace volan::os
