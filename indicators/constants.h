// Generated from lib/record-layout.json by `node scripts/generate-layout.js`;
// change that file and run the command rather than editing this one.
//
// The kernels' fixed constants, which the JavaScript engine shares.
#pragma once

#include <cstdint>

namespace velmorant {

// One quarter of trading days: the shortest momentum horizon, the step
// between horizons, and how far before the last bar the prior score is
// taken.
inline constexpr std::int32_t MOMENTUM_HORIZON = 63;
// The longest horizon: the oldest bar the score at bar k reads is
// k - MOMENTUM_REACH.
inline constexpr std::int32_t MOMENTUM_REACH = 252;
// The mean traded value is reported in units of this many of the price
// currency.
inline constexpr double DOLLAR_VOLUME_SCALE = 10000000.0;
// Starting value of the running maximum of the highest high.
inline constexpr double HIGH_FLOOR = -1e300;

}  // namespace velmorant
