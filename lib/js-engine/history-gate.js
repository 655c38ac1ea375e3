'use strict';
// The history gate and the prior-score window.
//
// The gate: too few bars (fewer than lookbackBars or than MIN_HISTORY_BARS)
// gives STATUS_SHORT_HISTORY; a close at or below zero (a NaN close is not)
// at the last bar or among the last lookbackBars bars gives STATUS_BAD_PRICE.
// The prior momentum score needs n >= lookbackBars + priorExtraBars (summed
// with 32-bit wrap-around), n >= MIN_PRIOR_BARS and no close <= 0 in that
// wider window. Both windows end at the last bar, so the latest bad close in
// the wider of the two answers both questions: historyGate finds it by one
// backward scan, a series that grows bar by bar keeps it as it goes, and
// both decide with shortHistory and windowStatus.

const {
  PARAM, STATUS_OK, STATUS_SHORT_HISTORY, STATUS_BAD_PRICE, MIN_HISTORY_BARS, MIN_PRIOR_BARS,
} = require('../layout');

const LOOKBACK = PARAM.lookbackBars;
const PRIOR_EXTRA = PARAM.priorExtraBars;

// True when n bars are too few for a record.
function shortHistory(n, params) {
  return n < params[LOOKBACK] || n < MIN_HISTORY_BARS;
}

// The first bar of the gate's window, as an exact double (n minus the prior
// window's width starts the other): a width of 0 or less starts at or past
// the last bar (an empty window); a start before bar 0 means bar 0.
function gateStart(n, params) {
  return n - params[LOOKBACK];
}

// The prior window's width, summed in 32 bits.
function priorSpan(params) {
  return (params[LOOKBACK] + params[PRIOR_EXTRA]) | 0;
}

// The status of a history that is not short and whose last close is above
// zero (or NaN), from the index of its latest close <= 0 among the bars
// before the last (-1 for none, and any index before both windows counts
// the same); when it is STATUS_OK, `out.priorApplies` tells whether the
// prior score is computed.
function windowStatus(n, params, lastBad, out) {
  if (lastBad >= 0 && lastBad >= gateStart(n, params)) return STATUS_BAD_PRICE;
  const span = priorSpan(params);
  out.priorApplies = n >= span && n >= MIN_PRIOR_BARS && !(lastBad >= 0 && lastBad >= n - span);
  return STATUS_OK;
}

// Returns the status of close[0..n); when it is STATUS_OK, `out.priorApplies`
// tells whether the prior score is computed.
function historyGate(close, n, params, out) {
  if (shortHistory(n, params)) return STATUS_SHORT_HISTORY;
  if (close[n - 1] <= 0) return STATUS_BAD_PRICE;
  const gate = gateStart(n, params);
  const prior = n - priorSpan(params);
  let scanFrom = gate < prior ? gate : prior;
  if (scanFrom < 0) scanFrom = 0;
  let lastBad = -1;
  for (let i = n - 2; i >= scanFrom; i--) {
    if (close[i] <= 0) {
      lastBad = i;
      break;
    }
  }
  return windowStatus(n, params, lastBad, out);
}

module.exports = { shortHistory, windowStatus, historyGate };
