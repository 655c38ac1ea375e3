// The record's indicators in one forward pass over the bars.
//
// Each indicator is a loop-carried dependency chain (the RSI smoothing is a
// multiply, an add and a divide per bar); run one after another they leave
// the core waiting on each chain in turn. Advancing all of them in the same
// loop lets the independent chains overlap, so the longest one sets the pace.
// The weekly and monthly RSI advance in the same loop, one step whenever a
// week or a month is complete, so their chains hide under the daily one.
// Every chain is driven by the same step functions as the whole-series
// kernels, in the same element order, so the values are bit-identical.
//
// The loop runs in segments so that no bar tests what its segment already
// knows: whether the daily RSI is still seeding or smoothing, and whether the
// bar lies in each of the two trailing windows.
#include "addon/evaluate_record.h"

#include <algorithm>

#include "addon/fill_momentum.h"
#include "addon/open_record.h"
#include "addon/symbol_record.h"
#include "calendar/period_closes.h"
#include "indicators/indicators.h"

// With GCC on x86-64 Linux the pass is compiled twice, for the baseline
// instruction set and for AVX2, and the loader picks the variant the
// processor supports. The AVX2 variant does the same operations in the same
// order (no fused multiply-add is ever formed), only with shorter
// instruction sequences. Other builds (clang, ARM64, the scalar variant)
// compile the baseline only.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(VELMORANT_SCALAR)
#define VELMORANT_CPU_VARIANTS __attribute__((target_clones("avx2", "default")))
#else
#define VELMORANT_CPU_VARIANTS
#endif

namespace velmorant {

namespace {

// What advances every bar. Each segment works on a copy in registers.
struct PassState {
  EmaQuadState ema;  // emaA, emaB and emaC in the first three lanes
  RsiState rsi;
  AdxState adx;
  double volumeSum;
  HighestHighState high;
  PeriodKeys periods;
};

// Member by member, so that each member is copied with a few vector moves; a
// copy of the whole struct compiles to a string move whose start-up costs
// more than the bars of a short segment. Every member of PassState is listed.
inline void copyPassState(PassState& to, const PassState& from) {
  to.ema = from.ema;
  to.rsi = from.rsi;
  to.adx = from.adx;
  to.volumeSum = from.volumeSum;
  to.high = from.high;
  to.periods = from.periods;
}

// The weekly and monthly close series and their RSI, which advance only when
// a week or a month is complete: they stay in memory. The pass writes an
// element once, when it is complete, and feeds it to the period's RSI at the
// same time.
struct PeriodSeries {
  WeeklyCloses weekly;
  MonthlyCloses monthly;
  RsiFeed weeklyRsi;
  RsiFeed monthlyRsi;
};

// Completes the week (month) that ended with `close`. Returns false if memory
// for the series could not be obtained.
inline bool closeWeek(PeriodSeries& series, double close) {
  rsiFeedPush(series.weeklyRsi, close);
  return series.weekly.append(close);
}
inline bool closeMonth(PeriodSeries& series, double close) {
  rsiFeedPush(series.monthlyRsi, close);
  return series.monthly.append(close);
}

struct PassInputs {
  const std::int32_t* dates;
  const double* high;
  const double* low;
  const double* close;
  const double* volume;
  std::int32_t volumeStart;  // first bar of the traded-value window (n when empty)
  std::int32_t highStart;    // first bar of the highest-high window (n when empty)
  std::int32_t last;         // n - 1
};

// The pass asks for its bars a block ahead: before it computes the bars of
// one block, it prefetches every cache line of the next block from the five
// arrays. The loop is bound by the latency of its chains, so the loads of a
// series in the cache cost little, but a series fresh from memory would
// stall it at the start of each array and at each new page, where the
// processor's own prefetching stops. One prefetch per cache line, not per
// bar, keeps the cost of asking small.
inline constexpr std::int32_t PREFETCH_BLOCK_BARS = 128;

template <typename T>
inline void prefetchRange(const T* from, const T* to) {
  constexpr std::ptrdiff_t line = 64;
  for (const char* p = reinterpret_cast<const char*>(from); p < reinterpret_cast<const char*>(to); p += line) {
    __builtin_prefetch(p);
  }
}

// Bars [from, to) of every array, to <= n.
inline void prefetchBars(const PassInputs& in, std::int32_t from, std::int32_t to) {
  prefetchRange(in.close + from, in.close + to);
  prefetchRange(in.high + from, in.high + to);
  prefetchRange(in.low + from, in.low + to);
  prefetchRange(in.volume + from, in.volume + to);
  prefetchRange(in.dates + from, in.dates + to);
}

// The block of bars after `at`, clipped to the series.
inline void prefetchBlockAfter(const PassInputs& in, std::int32_t at) {
  const std::int32_t end = in.last + 1 - at > PREFETCH_BLOCK_BARS ? at + PREFETCH_BLOCK_BARS : in.last + 1;
  prefetchBars(in, at, end);
}

enum class RsiPhase { none, seeding, smoothing };

// Bars [from, to), from >= 1: every chain advances by one bar. A segment's
// bars share the daily RSI's phase and whether they lie in the traded-value
// window and in the highest-high window, so the loop tests none of it.
template <RsiPhase phase, bool inVolumeWindow, bool inHighWindow>
VELMORANT_CPU_VARIANTS __attribute__((noinline)) bool runSegment(PassState& state, PeriodSeries& series,
                                                                 const PassInputs& in, std::int32_t from,
                                                                 std::int32_t to) {
  // A local copy whose address never escapes stays in registers; through the
  // reference every chain would pass through memory on every bar.
  PassState s;
  copyPassState(s, state);
  const std::int32_t* dates = in.dates;
  const double* close = in.close;
  const double* high = in.high;
  const double* low = in.low;
  const double* volume = in.volume;
  const PassInputs ahead = in;
  bool ok = true;
  for (std::int32_t blockEnd = from; ok && blockEnd < to;) {
    const std::int32_t blockStart = blockEnd;
    blockEnd = to - blockStart > PREFETCH_BLOCK_BARS ? blockStart + PREFETCH_BLOCK_BARS : to;
    prefetchBlockAfter(ahead, blockEnd);
    for (std::int32_t i = blockStart; i < blockEnd; ++i) {
      const double c = close[i];
      const double prevClose = close[i - 1];
      emaStep(s.ema, c);
      if constexpr (phase == RsiPhase::seeding) rsiSeedStep(s.rsi, c - prevClose);
      if constexpr (phase == RsiPhase::smoothing) rsiSmoothStep(s.rsi, c - prevClose);
      adxMoveStep(s.adx, high[i], low[i], high[i - 1], low[i - 1], prevClose);
      adxIndexStep(s.adx);
      if constexpr (inVolumeWindow) s.volumeSum = tradedValueStep(s.volumeSum, c, volume[i]);
      if constexpr (inHighWindow) highestHighStep(s.high, high[i], i);
      // A new week or month: the previous one is complete, ending with the
      // previous bar's close.
      const PeriodOpenings opened = s.periods.next(dates[i]);
      if (opened.week && !closeWeek(series, prevClose)) {
        ok = false;
        break;
      }
      if (opened.month && !closeMonth(series, prevClose)) {
        ok = false;
        break;
      }
    }
  }
  copyPassState(state, s);
  return ok;
}

template <RsiPhase phase, bool inVolumeWindow>
inline bool runWithHigh(bool inHighWindow, PassState& s, PeriodSeries& series, const PassInputs& in,
                        std::int32_t from, std::int32_t to) {
  if (inHighWindow) return runSegment<phase, inVolumeWindow, true>(s, series, in, from, to);
  return runSegment<phase, inVolumeWindow, false>(s, series, in, from, to);
}

template <RsiPhase phase>
inline bool runWithWindows(bool inVolumeWindow, bool inHighWindow, PassState& s, PeriodSeries& series,
                           const PassInputs& in, std::int32_t from, std::int32_t to) {
  if (inVolumeWindow) return runWithHigh<phase, true>(inHighWindow, s, series, in, from, to);
  return runWithHigh<phase, false>(inHighWindow, s, series, in, from, to);
}

inline bool runBars(RsiPhase phase, bool inVolumeWindow, bool inHighWindow, PassState& s,
                    PeriodSeries& series, const PassInputs& in, std::int32_t from, std::int32_t to) {
  switch (phase) {
    case RsiPhase::seeding:
      return runWithWindows<RsiPhase::seeding>(inVolumeWindow, inHighWindow, s, series, in, from, to);
    case RsiPhase::smoothing:
      return runWithWindows<RsiPhase::smoothing>(inVolumeWindow, inHighWindow, s, series, in, from, to);
    case RsiPhase::none:
      break;
  }
  return runWithWindows<RsiPhase::none>(inVolumeWindow, inHighWindow, s, series, in, from, to);
}

// First bar of a trailing window of `width` bars; n when it holds none.
inline std::int32_t windowStart(std::int32_t width, std::int32_t n) { return width > 0 ? n - width : n; }

}  // namespace

EvaluateStatus evaluateRecord(const BarSeries& bars, const std::int32_t* params, double* record) {
  // The first block comes in while the gate and the momentum read the
  // last bars.
  if (bars.n > 0) {
    const PassInputs first{bars.dates, bars.high, bars.low, bars.close, bars.volume, 0, 0, bars.n - 1};
    prefetchBlockAfter(first, 0);
  }
  if (!openRecord(bars, params, record)) return EvaluateStatus::done;
  const std::int32_t n = bars.n;  // at least MIN_HISTORY_BARS here
  const double* close = bars.close;

  fillMomentum(bars, params, record);

  const std::int32_t volumeWidth = windowWidth(params[PARAM_VOLUME_WINDOW], n);
  const std::int32_t highWidth = windowWidth(params[PARAM_HIGH_WINDOW], n);
  const std::int32_t rsiPeriod = params[PARAM_RSI_PERIOD];
  const PassInputs in{bars.dates, bars.high, bars.low, close, bars.volume,
                      windowStart(volumeWidth, n), windowStart(highWidth, n), n - 1};

  PassState s{emaTripleStart(close[0], params[PARAM_EMA_PERIOD_A], params[PARAM_EMA_PERIOD_B],
                             params[PARAM_EMA_PERIOD_C]),
              rsiStart(rsiPeriod),
              adxStart(params[PARAM_ADX_PERIOD], bars.high[0], bars.low[0]),
              0.0,
              highestHighStart(n, highWidth),
              PeriodKeys{}};
  adxIndexStep(s.adx);
  // Bar 0 lies in a window only when the window covers the whole series.
  s.volumeSum = tradedValueStep(s.volumeSum, close[0], bars.volume[0], in.volumeStart == 0);
  highestHighStep(s.high, bars.high[0], 0, in.highStart == 0);

  PeriodSeries series;
  series.weeklyRsi = rsiFeedStart(rsiPeriod);
  series.monthlyRsi = rsiFeedStart(rsiPeriod);
  if (!series.weekly.reserve(weeklyReserve(n)) || !series.monthly.reserve(monthlyReserve(n))) {
    return EvaluateStatus::outOfMemory;
  }
  s.periods.next(bars.dates[0]);  // bar 0 begins both periods; none ends before it
  bool ok = true;

  // Segments of bars 1 to n - 1, cut where the daily RSI stops seeding and
  // where each window begins.
  const bool rsiOk = rsiDefined(n, rsiPeriod);
  const std::int32_t smoothFrom = rsiOk ? rsiPeriod + 1 : n;
  std::int32_t edges[5] = {1, smoothFrom, in.volumeStart, in.highStart, n};
  for (std::int32_t& edge : edges) edge = edge < 1 ? 1 : edge;
  std::sort(edges, edges + 5);
  for (int k = 0; k < 4 && ok; ++k) {
    const std::int32_t from = edges[k];
    const std::int32_t to = edges[k + 1];
    if (from >= to) continue;
    if (rsiOk && from == smoothFrom) rsiSeedFinish(s.rsi);
    const RsiPhase phase = !rsiOk ? RsiPhase::none : from < smoothFrom ? RsiPhase::seeding : RsiPhase::smoothing;
    ok = runBars(phase, from >= in.volumeStart, from >= in.highStart, s, series, in, from, to);
  }
  // The seeding ends exactly at the last bar: no smoothing segment follows.
  if (ok && rsiOk && smoothFrom == n) rsiSeedFinish(s.rsi);
  // The last week and month end with the last bar.
  if (!ok || !closeWeek(series, close[n - 1]) || !closeMonth(series, close[n - 1])) {
    return EvaluateStatus::outOfMemory;
  }

  record[SLOT_EMA_A] = laneOf(s.ema.value, 0);
  record[SLOT_EMA_B] = laneOf(s.ema.value, 1);
  record[SLOT_EMA_C] = laneOf(s.ema.value, 2);
  record[SLOT_AVG_DOLLAR_VOLUME] = averageDollarVolumeFinish(s.volumeSum, volumeWidth);
  record[SLOT_HIGH_MAX] = s.high.best;
  record[SLOT_HIGH_MAX_INDEX] = static_cast<double>(s.high.index);
  record[SLOT_RSI_DAILY] = rsiOk ? rsiFinish(s.rsi) : kNaN;
  record[SLOT_ADX] = s.adx.adx;
  record[SLOT_RSI_WEEKLY] = rsiFeedResult(series.weeklyRsi);
  record[SLOT_RSI_MONTHLY] = rsiFeedResult(series.monthlyRsi);
  return EvaluateStatus::done;
}

}  // namespace velmorant
