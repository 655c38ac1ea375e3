// Momentum score: weighted returns over one, two, three and four quarters of
// trading days (63, 126, 189 and 252 bars).
#pragma once

#include <cstdint>

namespace velmorant {

// One quarter of trading days: the shortest horizon, the step between
// horizons, and how far before the last bar the prior score is taken.
inline constexpr std::int32_t MOMENTUM_HORIZON = 63;
// The longest horizon: the oldest bar the score at bar k reads is k - 252.
inline constexpr std::int32_t MOMENTUM_REACH = 4 * MOMENTUM_HORIZON;

// Score at bar k: ((0.2 r126 + 0.4 r63) + 0.2 r189) + 0.2 r252, where rH is
// close[k] / close[k - H] - 1. Requires k >= MOMENTUM_REACH (the caller
// guarantees the bars exist).
double momentumScore(const double* close, std::int32_t k);

}  // namespace velmorant
