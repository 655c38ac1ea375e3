// Window statistics over the most recent bars: the mean traded value
// (close * volume) and the highest high with the bar where it first occurs.
#pragma once

#include <cstdint>

#include "indicators/constants.h"  // DOLLAR_VOLUME_SCALE, HIGH_FLOOR

namespace velmorant {

// Bars a trailing window covers: min(window, count); 0 or less means none.
inline std::int32_t windowWidth(std::int32_t window, std::int32_t count) { return window < count ? window : count; }

// Traded value: sum = sum + close * volume over the window, oldest first.
// A bar before the window adds +0.0 to the running +0.0, which leaves the sum
// exactly as if the bar were skipped, so a pass over all bars can use a
// select instead of a branch at the window's edge.
inline double tradedValueStep(double sum, double close, double volume, bool inWindow = true) {
  return sum + (inWindow ? close * volume : 0.0);
}

// (sum / width) / DOLLAR_VOLUME_SCALE: two divisions, in this order. A width
// of 0 gives NaN (0 / 0), a negative one -0.0.
inline double averageDollarVolumeFinish(double sum, std::int32_t width) {
  return (sum / static_cast<double>(width)) / DOLLAR_VOLUME_SCALE;
}

// Mean of close * volume over the last min(window, count) bars, divided by
// DOLLAR_VOLUME_SCALE.
double averageDollarVolume(const double* close, const double* volume, std::int32_t count,
                           std::int32_t window);

struct HighestHighState {
  double best;
  std::int64_t index;  // 64-bit: count - width stays exact for any window
};

// Before any bar: HIGH_FLOOR at the window's first bar, count - width.
inline HighestHighState highestHighStart(std::int32_t count, std::int32_t width) {
  return HighestHighState{HIGH_FLOOR, static_cast<std::int64_t>(count) - width};
}

// Bar i: a strictly higher high wins, so among equal highs the oldest stays
// and a NaN high never wins. Selects, not a branch.
inline void highestHighStep(HighestHighState& s, double high, std::int32_t i, bool inWindow = true) {
  const bool better = inWindow && high > s.best;
  s.best = better ? high : s.best;
  s.index = better ? i : s.index;
}

struct HighestHigh {
  double value;  // HIGH_FLOOR when no bar beats it
  double index;  // bar index from the oldest bar of the whole series
};

// Highest high over the last min(window, count) bars. With no bar in the
// window the value is HIGH_FLOOR and the index is count - window, computed
// without overflow.
HighestHigh highestHigh(const double* high, std::int32_t count, std::int32_t window);

}  // namespace velmorant
