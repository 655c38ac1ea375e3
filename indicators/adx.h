// Average directional index, every quantity smoothed with weight 1/period
// from the first bar on.
#pragma once

#include <cmath>
#include <cstdint>

#include "indicators/double_pair.h"
#include "indicators/floating_point.h"

namespace velmorant {

struct AdxState {
  double alpha;
  double beta;
  double atr;
  DoublePair dm;  // {smoothed plus movement, smoothed minus movement}
  double adx;
  bool started;
};

// Bar 0 seeds the true range with high[0] - low[0] and no movement.
inline AdxState adxStart(std::int32_t period, double high0, double low0) {
  AdxState s{};
  s.alpha = 1.0 / static_cast<double>(period);
  s.beta = 1.0 - s.alpha;
  s.atr = high0 - low0;
  s.dm = bothLanes(0.0);
  s.adx = kNaN;
  s.started = false;
  return s;
}

// Larger of three doubles where NaN operands are dropped: the result is NaN
// only when all three are, which is fmax(a, fmax(b, c)). The plain
// comparisons below give the same value (they may differ from fmax only in
// the sign of a zero, which no later step can observe) unless c is NaN: a
// comparison with NaN is false, so a NaN b leaves c, and a NaN a leaves the
// larger of b and c, as fmax does. Only a NaN c would win, so only it takes
// the exact path.
inline double maxOfThreeDroppingNaN(double a, double b, double c) {
  if (std::isnan(c)) [[unlikely]]
    return std::fmax(a, std::fmax(b, c));
  const double bc = b > c ? b : c;
  return a > bc ? a : bc;
}

// Folds bar l >= 1 into the smoothed true range and directional movements:
// up = high - prevHigh and down = prevLow - low count only when positive and
// larger than the other; the true range is the largest of high - low,
// |high - prevClose| and |low - prevClose|, a single NaN among them dropped.
inline void adxMoveStep(AdxState& s, double high, double low, double prevHigh, double prevLow,
                        double prevClose) {
  const double up = high - prevHigh;
  const double down = prevLow - low;
  const double tr = maxOfThreeDroppingNaN(high - low, std::fabs(high - prevClose), std::fabs(low - prevClose));
  s.atr = s.atr * s.beta + tr * s.alpha;
  // {plusDM, minusDM}: each move where it beats the other and is positive.
  const DoublePair moves = keepPositive(keepAbove(makePair(up, down), makePair(down, up)));
  s.dm = s.dm * bothLanes(s.beta) + moves * bothLanes(s.alpha);
}

// Turns the current smoothed values into a dx and folds it into the index;
// runs for every bar, bar 0 included. Equality tests are false for NaN, so a
// NaN range or sum carries NaN into dx instead of skipping the bar.
inline void adxIndexStep(AdxState& s) {
  if (s.atr == 0) return;
  const DoublePair di = s.dm * bothLanes(100.0) / bothLanes(s.atr);  // {plusDI, minusDI}
  // With the lanes swapped beside it, one lane-wise add and one subtract give
  // minusDI + plusDI and plusDI - minusDI in the first lane, without taking
  // the pair apart.
  const DoublePair swapped = swapLanes(di);
  const double sum = firstOf(swapped + di);
  if (sum == 0) return;
  const double dx = std::fabs(firstOf(di - swapped)) * 100.0 / sum;
  if (!s.started) {
    s.adx = dx;
    s.started = true;
  } else {
    s.adx = s.adx * s.beta + dx * s.alpha;
  }
}

// ADX at the last bar; NaN when count < 2 or no bar produced a dx.
double adxWilder(const double* high, const double* low, const double* close, std::int32_t count,
                 std::int32_t period);

}  // namespace velmorant
