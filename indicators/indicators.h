// Numeric kernels over read-only arrays of doubles.
//
// Every kernel is a single forward pass with no allocation. Each recurrence
// lives in exactly one place: a small state struct with inline step and
// finish functions below. The whole-series kernels loop over those steps, and
// the record's single pass drives the same steps for all indicators at once,
// so both give bit-identical results.
//
// The arithmetic is written in its exact evaluation order; the build uses
// -ffp-contract=off so that no product and sum are fused into one rounding.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace velmorant {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------
// Exponential moving average, seeded with the first value.
//   alpha = 2 / (period + 1), beta = 1 - alpha, e = alpha * x + beta * e.

struct EmaState {
  double alpha;
  double beta;
  double value;
};

inline EmaState emaStart(double first, std::int32_t period) {
  const double alpha = 2.0 / (static_cast<double>(period) + 1.0);
  return EmaState{alpha, 1.0 - alpha, first};
}

inline void emaStep(EmaState& s, double x) { s.value = s.alpha * x + s.beta * s.value; }

// Last EMA value of values[0..count); NaN when count <= 0. The period is used
// as given (0 and negative periods run through the same arithmetic).
double emaSeries(const double* values, std::int32_t count, std::int32_t period);

// ---------------------------------------------------------------------------
// Wilder relative strength index.
//
// The first `period` differences are summed (a NaN difference goes to the
// loss side), then averaged; later differences are smoothed as
// avg = (avg * (p - 1) + move) / p, a NaN difference counting as no move.

struct RsiState {
  double p;
  double pMinus1;
  double gain;  // running sum while seeding, average afterwards
  double loss;
};

inline RsiState rsiStart(std::int32_t period) {
  return RsiState{static_cast<double>(period), static_cast<double>(period - 1), 0.0, 0.0};
}

inline void rsiSeedStep(RsiState& s, double d) {
  if (d >= 0) {
    s.gain += d;
  } else {
    s.loss -= d;
  }
}

inline void rsiSeedFinish(RsiState& s) {
  s.gain = s.gain / s.p;
  s.loss = s.loss / s.p;
}

inline void rsiSmoothStep(RsiState& s, double d) {
  const double up = d > 0 ? d : 0.0;
  const double down = d < 0 ? -d : 0.0;
  s.gain = (s.gain * s.pMinus1 + up) / s.p;
  s.loss = (s.loss * s.pMinus1 + down) / s.p;
}

inline double rsiFinish(const RsiState& s) {
  if (s.loss != 0) return 100.0 - 100.0 / (s.gain / s.loss + 1.0);
  if (s.gain != 0) return 100.0;
  return 50.0;
}

// RSI at the last element; NaN when period < 1 or count <= period (no
// element is read then).
double rsiWilder(const double* values, std::int32_t count, std::int32_t period);

// ---------------------------------------------------------------------------
// Average directional index, every quantity smoothed with weight 1/period
// from the first bar on.

struct AdxState {
  double alpha;
  double beta;
  double atr;
  double pdm;
  double mdm;
  double adx;
  bool started;
};

// Bar 0 seeds the true range with high[0] - low[0].
inline AdxState adxStart(std::int32_t period, double high0, double low0) {
  const double alpha = 1.0 / static_cast<double>(period);
  return AdxState{alpha, 1.0 - alpha, high0 - low0, 0.0, 0.0, kNaN, false};
}

// Folds bar l >= 1 into the smoothed true range and directional movements.
inline void adxMoveStep(AdxState& s, double high, double low, double prevHigh, double prevLow,
                        double prevClose) {
  const double up = high - prevHigh;
  const double down = prevLow - low;
  const double plusDM = (up > down && up > 0) ? up : 0.0;
  const double minusDM = (down > up && down > 0) ? down : 0.0;
  const double tr = std::fmax(high - low, std::fmax(std::fabs(high - prevClose), std::fabs(low - prevClose)));
  s.atr = s.atr * s.beta + tr * s.alpha;
  s.pdm = s.pdm * s.beta + plusDM * s.alpha;
  s.mdm = s.mdm * s.beta + minusDM * s.alpha;
}

// Turns the current smoothed values into a dx and folds it into the index;
// runs for every bar, bar 0 included. Equality tests are false for NaN, so a
// NaN range or sum carries NaN into dx instead of skipping the bar.
inline void adxIndexStep(AdxState& s) {
  if (s.atr == 0) return;
  const double plusDI = s.pdm * 100.0 / s.atr;
  const double minusDI = s.mdm * 100.0 / s.atr;
  const double sum = minusDI + plusDI;
  if (sum == 0) return;
  const double dx = std::fabs(plusDI - minusDI) * 100.0 / sum;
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

// ---------------------------------------------------------------------------
// Momentum score: weighted returns over 63, 126, 189 and 252 bars.

inline constexpr std::int32_t MOMENTUM_HORIZON = 63;
inline constexpr std::int32_t MOMENTUM_REACH = 252;  // oldest bar read is k - 252

// Score at bar k; requires k >= 252 (the caller guarantees the bars exist).
double momentumScore(const double* close, std::int32_t k);

// ---------------------------------------------------------------------------
// Window statistics over the most recent bars.

inline constexpr double DOLLAR_VOLUME_SCALE = 10000000.0;
inline constexpr double HIGH_FLOOR = -1e300;

// Mean of close * volume over the last min(window, count) bars, divided by
// DOLLAR_VOLUME_SCALE. A window of 0 gives NaN (0 / 0), a negative one -0.0.
double averageDollarVolume(const double* close, const double* volume, std::int32_t count,
                           std::int32_t window);

struct HighestHigh {
  double value;  // HIGH_FLOOR when no bar beats it
  double index;  // bar index from the oldest bar of the whole series
};

// Highest high over the last min(window, count) bars; among equal highs the
// oldest wins and a NaN high never wins. With no bar in the window the value
// is HIGH_FLOOR and the index is count - window, computed without overflow.
HighestHigh highestHigh(const double* high, std::int32_t count, std::int32_t window);

}  // namespace velmorant
