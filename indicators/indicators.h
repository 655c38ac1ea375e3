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

// Value-changing floating-point modes would break the exact evaluation order
// (and -ffast-math also flushes subnormals for the whole process).
#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "velmorant must be compiled without -ffast-math and its value-changing parts"
#endif

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(VELMORANT_SCALAR)
#include <emmintrin.h>
#define VELMORANT_SSE2 1
#endif

namespace velmorant {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------
// Exponential moving average, seeded with the first value.
//   alpha = 2 / (period + 1), beta = 1 - alpha, e = alpha * x + beta * e.

//
// The state is written for any value type with lane-wise * and +: plain
// doubles, or a pair of doubles so that two averages of the same series
// advance with one vector multiply-multiply-add.

template <typename T>
struct EmaStateOf {
  T alpha;
  T beta;
  T value;
};
using EmaState = EmaStateOf<double>;

inline EmaState emaStart(double first, std::int32_t period) {
  const double alpha = 2.0 / (static_cast<double>(period) + 1.0);
  return EmaState{alpha, 1.0 - alpha, first};
}

template <typename T>
inline void emaStep(EmaStateOf<T>& s, T x) {
  s.value = s.alpha * x + s.beta * s.value;
}

#if defined(__GNUC__) || defined(__clang__)
#define VELMORANT_DOUBLE_PAIR 1
// Two doubles operated on lane by lane, each lane rounded as a scalar.
typedef double DoublePair __attribute__((vector_size(16)));

// Two averages of one series: lane 0 with `first`'s period, lane 1 with the
// second one.
inline EmaStateOf<DoublePair> emaPairStart(double first, std::int32_t periodA, std::int32_t periodB) {
  const EmaState a = emaStart(first, periodA);
  const EmaState b = emaStart(first, periodB);
  return EmaStateOf<DoublePair>{DoublePair{a.alpha, b.alpha}, DoublePair{a.beta, b.beta}, DoublePair{first, first}};
}
#endif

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
  double gainSum;  // sums of the seeding differences
  double lossSum;
#ifdef VELMORANT_SSE2
  // {average gain, average loss}: both go through the same three operations
  // each bar, so they share one two-lane multiply, add and divide, each lane
  // rounded exactly as the scalar operation would be.
  __m128d avg;
#else
  double avgGain;
  double avgLoss;
#endif
};

inline RsiState rsiStart(std::int32_t period) {
  RsiState s{};
  s.p = static_cast<double>(period);
  // p - 1 in double: exact, and free of 32-bit overflow for INT32_MIN.
  s.pMinus1 = static_cast<double>(period) - 1.0;
  s.gainSum = 0.0;
  s.lossSum = 0.0;
  return s;
}

// Differences 1..period: a difference that is not >= 0 (NaN included) goes
// to the loss side.
inline void rsiSeedStep(RsiState& s, double d) {
  if (d >= 0) {
    s.gainSum += d;
  } else {
    s.lossSum -= d;
  }
}

inline void rsiSeedFinish(RsiState& s) {
#ifdef VELMORANT_SSE2
  s.avg = _mm_div_pd(_mm_set_pd(s.lossSum, s.gainSum), _mm_set1_pd(s.p));
#else
  s.avgGain = s.gainSum / s.p;
  s.avgLoss = s.lossSum / s.p;
#endif
}

// Later differences: avg = (avg * (p - 1) + move) / p, where the up move is
// d if d > 0 and the down move -d if d < 0 (a NaN difference moves neither).
inline void rsiSmoothStep(RsiState& s, double d) {
#ifdef VELMORANT_SSE2
  const __m128d signed_ = _mm_set_pd(-d, d);
  const __m128d moves = _mm_and_pd(_mm_cmpgt_pd(signed_, _mm_setzero_pd()), signed_);
  s.avg = _mm_div_pd(_mm_add_pd(_mm_mul_pd(s.avg, _mm_set1_pd(s.pMinus1)), moves), _mm_set1_pd(s.p));
#else
  const double up = d > 0 ? d : 0.0;
  const double down = d < 0 ? -d : 0.0;
  s.avgGain = (s.avgGain * s.pMinus1 + up) / s.p;
  s.avgLoss = (s.avgLoss * s.pMinus1 + down) / s.p;
#endif
}

inline double rsiFinish(const RsiState& s) {
#ifdef VELMORANT_SSE2
  const double gain = _mm_cvtsd_f64(s.avg);
  const double loss = _mm_cvtsd_f64(_mm_unpackhi_pd(s.avg, s.avg));
#else
  const double gain = s.avgGain;
  const double loss = s.avgLoss;
#endif
  if (loss != 0) return 100.0 - 100.0 / (gain / loss + 1.0);
  if (gain != 0) return 100.0;
  return 50.0;
}

// RSI at the last element; NaN when period < 1 or count <= period (no
// element is read then).
double rsiWilder(const double* values, std::int32_t count, std::int32_t period);

struct RsiPair {
  double a;
  double b;
};

// rsiWilder of two series with the same period. Their chains are
// independent, so one loop over both lets them overlap.
RsiPair rsiWilderTwo(const double* a, std::int32_t countA, const double* b, std::int32_t countB,
                     std::int32_t period);

// ---------------------------------------------------------------------------
// Average directional index, every quantity smoothed with weight 1/period
// from the first bar on.

struct AdxState {
  double alpha;
  double beta;
  double atr;
#ifdef VELMORANT_SSE2
  __m128d dm;  // {smoothed plus movement, smoothed minus movement}
#else
  double pdm;
  double mdm;
#endif
  double adx;
  bool started;
};

// Bar 0 seeds the true range with high[0] - low[0] and no movement.
inline AdxState adxStart(std::int32_t period, double high0, double low0) {
  AdxState s{};
  s.alpha = 1.0 / static_cast<double>(period);
  s.beta = 1.0 - s.alpha;
  s.atr = high0 - low0;
#ifdef VELMORANT_SSE2
  s.dm = _mm_setzero_pd();
#else
  s.pdm = 0.0;
  s.mdm = 0.0;
#endif
  s.adx = kNaN;
  s.started = false;
  return s;
}

// Larger of three doubles where NaN operands are dropped: the result is NaN
// only when all three are, which is fmax(a, fmax(b, c)). Without NaN a plain
// comparison does (it may differ from fmax only in the sign of a zero, which
// no later step can observe); NaN operands take the exact path. The sum is
// NaN whenever an operand is, so one test covers all three.
inline double maxOfThreeDroppingNaN(double a, double b, double c) {
  if (std::isnan(a + b + c)) [[unlikely]]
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
#ifdef VELMORANT_SSE2
  const __m128d moves = _mm_set_pd(down, up);
  const __m128d other = _mm_set_pd(up, down);
  const __m128d counts = _mm_and_pd(_mm_cmpgt_pd(moves, other), _mm_cmpgt_pd(moves, _mm_setzero_pd()));
  s.dm = _mm_add_pd(_mm_mul_pd(s.dm, _mm_set1_pd(s.beta)), _mm_mul_pd(_mm_and_pd(counts, moves), _mm_set1_pd(s.alpha)));
#else
  const double plusDM = (up > down && up > 0) ? up : 0.0;
  const double minusDM = (down > up && down > 0) ? down : 0.0;
  s.pdm = s.pdm * s.beta + plusDM * s.alpha;
  s.mdm = s.mdm * s.beta + minusDM * s.alpha;
#endif
}

// Turns the current smoothed values into a dx and folds it into the index;
// runs for every bar, bar 0 included. Equality tests are false for NaN, so a
// NaN range or sum carries NaN into dx instead of skipping the bar.
inline void adxIndexStep(AdxState& s) {
  if (s.atr == 0) return;
#ifdef VELMORANT_SSE2
  const __m128d di = _mm_div_pd(_mm_mul_pd(s.dm, _mm_set1_pd(100.0)), _mm_set1_pd(s.atr));
  const double plusDI = _mm_cvtsd_f64(di);
  const double minusDI = _mm_cvtsd_f64(_mm_unpackhi_pd(di, di));
#else
  const double plusDI = s.pdm * 100.0 / s.atr;
  const double minusDI = s.mdm * 100.0 / s.atr;
#endif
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
