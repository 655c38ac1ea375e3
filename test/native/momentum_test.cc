// momentumScore: ((0.2 r126 + 0.4 r63) + 0.2 r189) + 0.2 r252 at bar k,
// each r = close[k] / close[k - h] - 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "indicators/indicators.h"
#include "test_support.h"

namespace velmorant_test {
namespace {

using velmorant::momentumScore;

struct Returns {
  double r63;
  double r126;
  double r189;
  double r252;
};

Returns returnsAt(const std::vector<double>& close, std::size_t k) {
  const double c = close[k];
  return Returns{c / close[k - 63] - 1, c / close[k - 126] - 1, c / close[k - 189] - 1, c / close[k - 252] - 1};
}

double scoreInOrder(const Returns& r) { return ((0.2 * r.r126 + 0.4 * r.r63) + 0.2 * r.r189) + 0.2 * r.r252; }

// Other groupings of the same weighted returns (swapping the two operands of
// one addition is not among them: that gives the same double).
double scoreShortWithLong(const Returns& r) { return ((0.4 * r.r63 + 0.2 * r.r189) + 0.2 * r.r126) + 0.2 * r.r252; }
double scoreLongFirst(const Returns& r) { return ((0.2 * r.r252 + 0.2 * r.r189) + 0.2 * r.r126) + 0.4 * r.r63; }
double scorePaired(const Returns& r) { return (0.2 * r.r126 + 0.4 * r.r63) + (0.2 * r.r189 + 0.2 * r.r252); }
double scoreFactored(const Returns& r) { return 0.2 * ((r.r126 + r.r189) + r.r252) + 0.4 * r.r63; }

double scoreOf(const std::vector<double>& close, std::size_t k) {
  return momentumScore(close.data(), static_cast<std::int32_t>(k));
}

TEST(Momentum, DoublingOverLast63BarsAfterFlatHistoryIsOne) {
  for (const std::size_t n : {253u, 254u, 300u, 1000u}) {
    std::vector<double> close(n, 40.0);
    // Flat up to bar n - 64, then a climb ending at exactly twice the price.
    for (std::size_t i = n - 63; i < n; ++i) close[i] = 40.0 + 40.0 * static_cast<double>(i - (n - 64)) / 63.0;
    ASSERT_EQ(close[n - 1], 80.0);
    EXPECT_SAME_DOUBLE(scoreOf(close, n - 1), 1.0) << "n " << n;
  }
}

TEST(Momentum, FlatSeriesIsZero) {
  for (const double price : {0.01, 1.0, 37.5, 1e300}) {
    const std::vector<double> close(400, price);
    for (const std::size_t k : {252u, 336u, 399u}) EXPECT_SAME_DOUBLE(scoreOf(close, k), 0.0) << price;
  }
}

TEST(Momentum, ReadsExactlyTheFourHorizonBars) {
  // Every bar other than k and its horizons holds NaN; a stray read would
  // show up as a NaN score.
  std::vector<double> close(600, NaN);
  const std::size_t k = 500;
  close[k] = 120;
  close[k - 63] = 100;
  close[k - 126] = 80;
  close[k - 189] = 150;
  close[k - 252] = 60;
  EXPECT_SAME_DOUBLE(scoreOf(close, k), scoreInOrder(returnsAt(close, k)));
  EXPECT_TRUE(std::isfinite(scoreOf(close, k)));
}

TEST(Momentum, ZeroCloseAtHorizonGivesInfiniteScore) {
  std::vector<double> close(253, 10.0);
  close[0] = 0.0;
  EXPECT_SAME_DOUBLE(scoreOf(close, 252), Inf);
}

TEST(Momentum, MatchesDefinitionBitForBitOnRandomSeries) {
  Rng rng(63);
  for (int round = 0; round < 200; ++round) {
    std::vector<double> close(253 + static_cast<std::size_t>(rng.below(400)));
    double price = rng.uniform(5, 500);
    for (double& x : close) {
      price *= 1.0 + rng.uniform(-0.03, 0.031);
      x = price;
    }
    const std::size_t k = 252 + static_cast<std::size_t>(rng.below(close.size() - 252));
    EXPECT_SAME_DOUBLE(scoreOf(close, k), scoreInOrder(returnsAt(close, k))) << "round " << round << " k " << k;
  }
}

// On inputs where the fixed order and another grouping round apart, the
// kernel must follow the fixed one.
TEST(Momentum, AddsInTheFixedOrder) {
  using Variant = double (*)(const Returns&);
  const Variant variants[] = {scoreShortWithLong, scoreLongFirst, scorePaired, scoreFactored};
  for (const Variant other : variants) {
    Rng rng(2718);
    bool found = false;
    for (int attempt = 0; attempt < 100000 && !found; ++attempt) {
      std::vector<double> close(253, 1.0);
      close[252] = rng.uniform(50, 150);
      close[252 - 63] = rng.uniform(50, 150);
      close[252 - 126] = rng.uniform(50, 150);
      close[252 - 189] = rng.uniform(50, 150);
      close[0] = rng.uniform(50, 150);
      const Returns r = returnsAt(close, 252);
      if (bitsOf(scoreInOrder(r)) == bitsOf(other(r))) continue;
      found = true;
      const double got = scoreOf(close, 252);
      EXPECT_SAME_DOUBLE(got, scoreInOrder(r));
      EXPECT_NE(bitsOf(got), bitsOf(other(r)));
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace
}  // namespace velmorant_test
