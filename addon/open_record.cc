#include "addon/open_record.h"

#include "addon/nonpositive_close.h"
#include "addon/symbol_record.h"
#include "indicators/floating_point.h"

namespace velmorant {

bool openRecord(const BarSeries& bars, const std::int32_t* params, double* record) {
  const std::int32_t n = bars.n;
  for (int slot = 0; slot < RECORD_SLOTS; ++slot) record[slot] = kNaN;
  record[SLOT_BAR_COUNT] = static_cast<double>(n);
  record[SLOT_LAST_INDEX] = static_cast<double>(n) - 1.0;

  const std::int32_t lookback = params[PARAM_LOOKBACK_BARS];
  if (n < lookback || n < MIN_HISTORY_BARS) {
    record[SLOT_STATUS] = STATUS_SHORT_HISTORY;
    return false;
  }
  // A close at or below zero (not NaN) at the last bar or inside the last
  // `lookback` bars; lookback <= n here, so the window starts at bar >= 0.
  if (hasNonPositiveClose(bars.close, gateWindowStart(n, lookback), n)) {
    record[SLOT_STATUS] = STATUS_BAD_PRICE;
    return false;
  }
  record[SLOT_STATUS] = STATUS_OK;
  record[SLOT_LAST_CLOSE] = bars.close[n - 1];
  return true;
}

}  // namespace velmorant
