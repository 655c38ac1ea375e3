// The two-lane helpers against their one-lane definitions, for every pair of
// special operands: each lane must come out exactly as the scalar rule says,
// in the vector form and in the plain-struct form of the scalar build alike.
#include <gtest/gtest.h>

#include "indicators/double_pair.h"
#include "test_support.h"

namespace velmorant_test {
namespace {

using velmorant::DoublePair;
using velmorant::firstOf;
using velmorant::makePair;
using velmorant::secondOf;

const double kOperands[] = {NaN, -Inf, -2.5, -0.0, 0.0, 1e-310, 2.5, Inf};

double keptAbove(double x, double y) { return x > y ? x : 0.0; }

TEST(Lanes, KeepAboveAndKeepPositiveFollowTheScalarRule) {
  for (const double x : kOperands) {
    for (const double y : kOperands) {
      const DoublePair above = velmorant::keepAbove(makePair(x, y), makePair(y, x));
      EXPECT_SAME_DOUBLE(firstOf(above), keptAbove(x, y)) << describe(x) << " over " << describe(y);
      EXPECT_SAME_DOUBLE(secondOf(above), keptAbove(y, x)) << describe(y) << " over " << describe(x);
      // +0.0 for -0.0 and NaN, bit for bit, as keepAbove(x, +0.0) gives.
      const DoublePair positive = velmorant::keepPositive(makePair(x, y));
      EXPECT_SAME_DOUBLE(firstOf(positive), keptAbove(x, 0.0)) << describe(x);
      EXPECT_SAME_DOUBLE(secondOf(positive), keptAbove(y, 0.0)) << describe(y);
      const DoublePair swapped = velmorant::swapLanes(makePair(x, y));
      EXPECT_SAME_DOUBLE(firstOf(swapped), y);
      EXPECT_SAME_DOUBLE(secondOf(swapped), x);
    }
  }
}

}  // namespace
}  // namespace velmorant_test
