'use strict';
// computeSymbol(dates, high, low, close, volume, params) -> Float64Array(16):
// the argument checks, a record of NaN with the bar count and last index,
// the history gate and, when it passes, the single pass.

const { SLOT, RECORD_SLOTS, STATUS_OK } = require('../layout');
const { checkComputeSymbolArguments } = require('./arguments');
const { historyGate } = require('./history-gate');
const { fillRecord } = require('./single-pass');

const gateResult = { priorApplies: false };

function computeSymbol(dates, high, low, close, volume, params) {
  const n = checkComputeSymbolArguments(arguments.length, dates, high, low, close, volume, params);
  const out = new Float64Array(RECORD_SLOTS).fill(NaN);
  out[SLOT.barCount] = n;
  out[SLOT.lastIndex] = n - 1;
  const status = historyGate(close, n, params, gateResult);
  if (status !== STATUS_OK) {
    out[SLOT.status] = status;
    return out;
  }
  fillRecord(out, dates, high, low, close, volume, params, n, gateResult.priorApplies);
  return out;
}

module.exports = { computeSymbol };
