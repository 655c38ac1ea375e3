'use strict';
// The history gate and the prior-score window, decided by one backward scan.
//
// The gate: too few bars (fewer than lookbackBars or than MIN_HISTORY_BARS)
// gives STATUS_SHORT_HISTORY; a close at or below zero (a NaN close is not)
// at the last bar or among the last lookbackBars bars gives STATUS_BAD_PRICE.
// The prior momentum score needs n >= lookbackBars + priorExtraBars (summed
// with 32-bit wrap-around), n >= MIN_PRIOR_BARS and no close <= 0 in that
// wider window. Both windows end at the last bar, so the latest bad close in
// the wider of the two answers both questions.

const {
  PARAM, STATUS_OK, STATUS_SHORT_HISTORY, STATUS_BAD_PRICE, MIN_HISTORY_BARS, MIN_PRIOR_BARS,
} = require('../layout');

const LOOKBACK = PARAM.lookbackBars;
const PRIOR_EXTRA = PARAM.priorExtraBars;

// Returns the status; when it is STATUS_OK, `out.priorApplies` tells whether
// the prior score is computed.
function historyGate(close, n, params, out) {
  const lookback = params[LOOKBACK];
  if (n < lookback || n < MIN_HISTORY_BARS) return STATUS_SHORT_HISTORY;
  if (close[n - 1] <= 0) return STATUS_BAD_PRICE;
  // Window starts as exact doubles: a width of 0 or less starts at or past
  // the last bar (an empty window); none reaches before bar 0.
  const span = (lookback + params[PRIOR_EXTRA]) | 0;
  const gateStart = n - lookback;
  const priorStart = n - span;
  let scanFrom = gateStart < priorStart ? gateStart : priorStart;
  if (scanFrom < 0) scanFrom = 0;
  let lastBad = -1;
  for (let i = n - 2; i >= scanFrom; i--) {
    if (close[i] <= 0) {
      lastBad = i;
      break;
    }
  }
  if (lastBad >= 0 && lastBad >= gateStart) return STATUS_BAD_PRICE;
  out.priorApplies = n >= span && n >= MIN_PRIOR_BARS && !(lastBad >= 0 && lastBad >= priorStart);
  return STATUS_OK;
}

module.exports = { historyGate };
