// The price test shared by the history gate and the prior momentum score.
#pragma once

#include <cstdint>

namespace velmorant {

// Whether a close of bars [from, to) is at or below zero (a NaN close is
// not). Every bar is tested, without an early exit, in four independent
// lanes, so that neither the loads nor the tests wait on each other.
inline bool hasNonPositiveClose(const double* close, std::int32_t from, std::int32_t to) {
  bool lane0 = false, lane1 = false, lane2 = false, lane3 = false;
  std::int32_t i = from;
  for (; to - i >= 4; i += 4) {
    lane0 |= close[i] <= 0;
    lane1 |= close[i + 1] <= 0;
    lane2 |= close[i + 2] <= 0;
    lane3 |= close[i + 3] <= 0;
  }
  for (; i < to; ++i) lane0 |= close[i] <= 0;
  return lane0 || lane1 || lane2 || lane3;
}

// First bar of the history gate's price window: the last lookbackBars bars,
// or only the last bar when lookbackBars is 0 or negative. Requires
// lookbackBars <= n.
inline std::int32_t gateWindowStart(std::int32_t n, std::int32_t lookbackBars) {
  return lookbackBars > 0 ? n - lookbackBars : n - 1;
}

}  // namespace velmorant
