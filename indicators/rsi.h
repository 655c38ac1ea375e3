// Wilder relative strength index.
//
// The first `period` differences are summed (a NaN difference goes to the
// loss side), then averaged; later differences are smoothed as
// avg = (avg * (p - 1) + move) / p, a NaN difference counting as no move.
#pragma once

#include <cstdint>

#include "indicators/double_pair.h"
#include "indicators/floating_point.h"

namespace velmorant {

struct RsiState {
  double p;
  double pMinus1;
  double gainSum;  // sums of the seeding differences
  double lossSum;
  // {average gain, average loss}: both go through the same three operations
  // each bar, so they share one two-lane multiply, add and divide.
  DoublePair avg;
};

inline RsiState rsiStart(std::int32_t period) {
  RsiState s{};
  s.p = static_cast<double>(period);
  // p - 1 in double: exact, and free of 32-bit overflow for INT32_MIN.
  s.pMinus1 = static_cast<double>(period) - 1.0;
  s.gainSum = 0.0;
  s.lossSum = 0.0;
  s.avg = bothLanes(0.0);
  return s;
}

// Differences 1..period: a difference that is not >= 0 (NaN included) goes
// to the loss side. The other side takes +0.0, which leaves its sum exactly
// as it was (a sum that starts at +0.0 never becomes -0.0 here), so selects
// replace a branch on the sign of the difference.
inline void rsiSeedStep(RsiState& s, double d) {
  const bool gain = d >= 0;
  s.gainSum += gain ? d : 0.0;
  s.lossSum -= gain ? 0.0 : d;
}

inline void rsiSeedFinish(RsiState& s) { s.avg = makePair(s.gainSum, s.lossSum) / bothLanes(s.p); }

// Later differences: avg = (avg * (p - 1) + move) / p, where the up move is
// d if d > 0 and the down move -d if d < 0 (a NaN difference moves neither).
inline void rsiSmoothStep(RsiState& s, double d) {
  const DoublePair moves = keepPositive(makePair(d, -d));
  s.avg = (s.avg * bothLanes(s.pMinus1) + moves) / bothLanes(s.p);
}

inline double rsiFinish(const RsiState& s) {
  const double gain = firstOf(s.avg);
  const double loss = secondOf(s.avg);
  if (loss != 0) return 100.0 - 100.0 / (gain / loss + 1.0);
  if (gain != 0) return 100.0;
  return 50.0;
}

// The RSI needs period + 1 values: period >= 1 and count > period.
inline bool rsiDefined(std::int64_t count, std::int32_t period) { return period >= 1 && period < count; }

// RSI at the last element; NaN when period < 1 or count <= period (no
// element is read then).
double rsiWilder(const double* values, std::int32_t count, std::int32_t period);

// The RSI of a series whose elements arrive one at a time: the same steps as
// rsiWilder, in the same order, for a caller that learns each element only
// when it is final (a week's close when the next week opens).
struct RsiFeed {
  RsiState rsi;
  std::int32_t period;
  std::int32_t elements;  // pushed so far
  double last;            // the latest element
};

inline RsiFeed rsiFeedStart(std::int32_t period) { return RsiFeed{rsiStart(period), period, 0, 0.0}; }

inline void rsiFeedPush(RsiFeed& f, double value) {
  const std::int32_t difference = f.elements;  // 1-based index of value - last
  if (difference > 0) {
    const double d = value - f.last;
    if (difference > f.period) {
      rsiSmoothStep(f.rsi, d);
    } else {
      rsiSeedStep(f.rsi, d);
      if (difference == f.period) rsiSeedFinish(f.rsi);
    }
  }
  ++f.elements;
  f.last = value;
}

// rsiWilder of the elements pushed.
inline double rsiFeedResult(const RsiFeed& f) { return rsiDefined(f.elements, f.period) ? rsiFinish(f.rsi) : kNaN; }

}  // namespace velmorant
