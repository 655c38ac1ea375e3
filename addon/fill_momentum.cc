#include "addon/fill_momentum.h"

#include "addon/nonpositive_close.h"
#include "addon/symbol_record.h"
#include "indicators/momentum.h"

namespace velmorant {

namespace {

// Whether the score 63 bars before the last one may be computed: enough bars
// for lookbackBars + priorExtraBars (summed with 32-bit wrap-around), for the
// oldest bar it reads, and no close at or below zero in that window. The
// gate has passed, so its own window holds no such close: only the bars of
// this window older than the gate's are left to test.
bool priorScoreAvailable(const BarSeries& bars, const std::int32_t* params) {
  const std::int32_t n = bars.n;
  const std::int32_t lookback = params[PARAM_LOOKBACK_BARS];
  const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(lookback) +
                                             static_cast<std::uint32_t>(params[PARAM_PRIOR_EXTRA_BARS]));
  if (n < sum || n < MIN_PRIOR_BARS) return false;
  const std::int32_t from = sum > 0 ? n - sum : n;
  const std::int32_t gateFrom = gateWindowStart(n, lookback);
  return from >= gateFrom || !hasNonPositiveClose(bars.close, from, gateFrom);
}

}  // namespace

void fillMomentum(const BarSeries& bars, const std::int32_t* params, double* record) {
  const std::int32_t last = bars.n - 1;
  record[SLOT_MOMENTUM] = momentumScore(bars.close, last);
  if (priorScoreAvailable(bars, params)) record[SLOT_MOMENTUM_PRIOR] = momentumScore(bars.close, last - MOMENTUM_HORIZON);
}

}  // namespace velmorant
