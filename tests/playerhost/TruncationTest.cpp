// Doubles to integers, truncated toward zero and saturated at both ends, for
// integers of every width and signedness. The values pass through a volatile
// so that the compiler converts them at run time, as it does the host's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "common/Truncation.h"

namespace {

using ImporterVexel::TruncateSaturating;

template <typename Integer>
Integer At(double value) {
  volatile double v = value;
  return TruncateSaturating<Integer>(v);
}

template <typename Integer>
void ExpectBothEnds() {
  constexpr Integer kMax = std::numeric_limits<Integer>::max(), kMin = std::numeric_limits<Integer>::min();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    Integer expected;
  } cases[] = {
      {std::nan(""), 0},
      {inf, kMax},
      {1e300, kMax},
      {double(kMax) * 2 + 4096, kMax},
      {-inf, kMin},
      {-1e300, kMin},
      {double(kMin) * 2 - 4096 - 1e6, kMin},
      {2.9, 2},
      {-0.9, 0},
      {-2.9, std::is_signed_v<Integer> ? Integer(-2) : Integer(0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(At<Integer>(c.value), c.expected) << c.value << " as " << sizeof(Integer) * 8 << " bits"
                                                << (std::is_signed_v<Integer> ? "" : " unsigned");
  }
}

TEST(TruncateSaturating, SaturatesAtBothEndsForEveryWidth) {
  ExpectBothEnds<std::int16_t>();
  ExpectBothEnds<std::uint16_t>();
  ExpectBothEnds<std::int32_t>();
  ExpectBothEnds<std::uint32_t>();
  ExpectBothEnds<std::int64_t>();
}

TEST(TruncateSaturating, TheLastValuesInsideTheRangeAreKept) {
  EXPECT_EQ(At<std::int32_t>(2147483647.9), INT32_MAX);
  EXPECT_EQ(At<std::int32_t>(-2147483648.9), INT32_MIN);
  EXPECT_EQ(At<std::int16_t>(-32768.5), INT16_MIN);
  EXPECT_EQ(At<std::int16_t>(32766.5), 32766);
  // The largest double below 2^63, and -2^63 itself.
  EXPECT_EQ(At<std::int64_t>(9223372036854774784.0), 9223372036854774784);
  EXPECT_EQ(At<std::int64_t>(-9223372036854775808.0), INT64_MIN);
}

}  // namespace
