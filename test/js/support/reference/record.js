'use strict';
// A plain JavaScript model of the symbol record, written for clarity rather
// than speed. Every formula keeps the native evaluation order (JavaScript
// numbers are IEEE-754 doubles and are never fused or reassociated), so the
// model agrees with the add-on bit for bit and the tests can compare whole
// records with Object.is per slot.

// The parameter and record layout and the fixed constants come from the
// package's one JavaScript copy of them (checked against the C++ header by
// layout-agreement.test.js); the formulas below are this model's own.
const {
  MIN_HISTORY_BARS, MIN_PRIOR_BARS, DOLLAR_VOLUME_SCALE, HIGH_FLOOR,
  STATUS_OK, STATUS_SHORT_HISTORY, STATUS_BAD_PRICE, PARAM, SLOT, SLOT_NAMES, RECORD_SLOTS,
} = require('../../../../lib/layout');

// Two's-complement 32-bit addition, wrapping on overflow.
function addInt32(a, b) {
  return (a + b) | 0;
}

// Integer division truncating toward zero, for values that are exact in a
// double (all date arithmetic below stays far inside 2^53).
function quot(a, b) {
  return Math.trunc(a / b);
}

// Larger of two doubles; a single NaN operand is dropped.
function fmax(a, b) {
  if (Number.isNaN(a)) return b;
  if (Number.isNaN(b)) return a;
  return a > b ? a : b;
}

// ---------------------------------------------------------------------------
// Exponential moving average: seeded with the first element, every later
// element folded in as alpha * x + beta * e.
function emaSeries(values, count, period) {
  if (count <= 0) return NaN;
  const alpha = 2.0 / (period + 1.0);
  const beta = 1.0 - alpha;
  let e = values[0];
  for (let i = 1; i < count; i++) {
    e = alpha * values[i] + beta * e;
  }
  return e;
}

// ---------------------------------------------------------------------------
// Wilder RSI at the last element.
function rsiWilder(values, count, period) {
  const p = period;
  if (p >= count || p < 1) return NaN;
  let gain = 0;
  let loss = 0;
  for (let i = 1; i <= p; i++) {
    const d = values[i] - values[i - 1];
    if (d >= 0) gain += d;
    else loss -= d;
  }
  let avgGain = gain / p;
  let avgLoss = loss / p;
  const keep = p - 1;
  for (let j = p + 1; j < count; j++) {
    const d = values[j] - values[j - 1];
    const up = d > 0 ? d : 0;
    const down = d < 0 ? -d : 0;
    avgGain = (avgGain * keep + up) / p;
    avgLoss = (avgLoss * keep + down) / p;
  }
  if (avgLoss !== 0) return 100 - 100 / (avgGain / avgLoss + 1);
  if (avgGain !== 0) return 100;
  return 50;
}

// ---------------------------------------------------------------------------
// Average directional index, smoothed with weight 1/period from bar 0 on.
function adxWilder(high, low, close, count, period) {
  if (count < 2) return NaN;
  const alpha = 1.0 / period;
  const beta = 1.0 - alpha;
  let atr = 0;
  let pdm = 0;
  let mdm = 0;
  let adx = NaN;
  let started = false;
  for (let l = 0; l < count; l++) {
    if (l === 0) {
      atr = high[0] - low[0];
      pdm = 0;
      mdm = 0;
    } else {
      const up = high[l] - high[l - 1];
      const down = low[l - 1] - low[l];
      const plusDM = up > down && up > 0 ? up : 0;
      const minusDM = down > up && down > 0 ? down : 0;
      const prevClose = close[l - 1];
      const tr = fmax(high[l] - low[l], fmax(Math.abs(high[l] - prevClose), Math.abs(low[l] - prevClose)));
      atr = atr * beta + tr * alpha;
      pdm = pdm * beta + plusDM * alpha;
      mdm = mdm * beta + minusDM * alpha;
    }
    if (atr === 0) continue;
    const plusDI = (pdm * 100) / atr;
    const minusDI = (mdm * 100) / atr;
    const s = minusDI + plusDI;
    if (s === 0) continue;
    const dx = (Math.abs(plusDI - minusDI) * 100) / s;
    if (!started) {
      adx = dx;
      started = true;
    } else {
      adx = adx * beta + dx * alpha;
    }
  }
  return adx;
}

// ---------------------------------------------------------------------------
// Momentum score at bar k (k >= 252).
function momentumScore(close, k) {
  const c = close[k];
  const r63 = c / close[k - 63] - 1;
  const r126 = c / close[k - 126] - 1;
  const r189 = c / close[k - 189] - 1;
  const r252 = c / close[k - 252] - 1;
  return ((0.2 * r126 + 0.4 * r63) + 0.2 * r189) + 0.2 * r252;
}

// Whether the score 63 bars before the last one is computed at all: enough
// bars for the 32-bit (wrapping) sum of the two windows and for the oldest
// horizon, and no close at or below zero inside that wider window.
function momentumPriorApplies(close, n, lookbackBars, priorExtraBars) {
  const span = addInt32(lookbackBars, priorExtraBars);
  if (n < span) return false;
  if (n < MIN_PRIOR_BARS) return false;
  for (let i = Math.max(0, n - span); i < n; i++) {
    if (close[i] <= 0) return false;
  }
  return true;
}

// The score 63 bars before the last one, or NaN when it is not computed.
function momentumPrior(close, n, lookbackBars, priorExtraBars) {
  if (!momentumPriorApplies(close, n, lookbackBars, priorExtraBars)) return NaN;
  return momentumScore(close, n - 64);
}

// ---------------------------------------------------------------------------
// Window statistics.
function avgDollarVolume(close, volume, n, volumeWindow) {
  const w = Math.min(volumeWindow, n);
  let sum = 0.0;
  for (let i = Math.max(0, n - w); i < n; i++) {
    sum = sum + close[i] * volume[i];
  }
  return sum / w / DOLLAR_VOLUME_SCALE;
}

// Returns [highest high, index of its first occurrence]. For a window of
// zero or fewer bars the index is n - window as an exact double.
function highestHigh(high, n, highWindow) {
  const m = Math.min(highWindow, n);
  const start = n - m;
  let best = HIGH_FLOOR;
  let index = start;
  for (let i = Math.max(0, start); i < n; i++) {
    if (high[i] > best) {
      best = high[i];
      index = i;
    }
  }
  return [best, index];
}

// ---------------------------------------------------------------------------
// Calendar keys.
function splitDate(date) {
  const year = quot(date, 10000);
  const yearMonth = quot(date, 100);
  return { year, month: yearMonth - year * 100, day: date - yearMonth * 100 };
}

// Days since 1970-01-01 in the proleptic Gregorian calendar. A negative
// month is taken as a large unsigned one here (so it does not move the year);
// for dates with a negative month or day the native module is free to
// produce other numbers.
function daysFromCivil(year, month, day) {
  const early = month >= 0 && month <= 2;
  const y = early ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yoe = y - era * 400;
  const mp = month > 2 || month < 0 ? month - 3 : month + 9;
  const doy = quot(153 * mp + 2, 5) + day - 1;
  const doe = yoe * 365 + quot(yoe, 4) - quot(yoe, 100) + doy;
  return era * 146097 + doe - 719468;
}

// Weeks run Saturday to Friday; week 0 starts on Saturday 1970-01-03.
function weekKey(date) {
  const { year, month, day } = splitDate(date);
  return Math.floor((daysFromCivil(year, month, day) - 2) / 7);
}

function monthKey(date) {
  const { year, month } = splitDate(date);
  return year * 12 + month;
}

// One close per week and per month: the close of the period's last bar.
// A key is compared with the previous bar's key only.
function periodCloses(dates, close, n) {
  const weekly = [];
  const monthly = [];
  let lastWeek = null;
  let lastMonth = null;
  for (let l = 0; l < n; l++) {
    const w = weekKey(dates[l]);
    const m = monthKey(dates[l]);
    if (w === lastWeek) weekly[weekly.length - 1] = close[l];
    else weekly.push(close[l]);
    if (m === lastMonth) monthly[monthly.length - 1] = close[l];
    else monthly.push(close[l]);
    lastWeek = w;
    lastMonth = m;
  }
  return { weekly, monthly };
}

// ---------------------------------------------------------------------------
// History gate: the status before any indicator is computed.
function historyStatus(close, n, lookbackBars) {
  if (n < lookbackBars || n < MIN_HISTORY_BARS) return STATUS_SHORT_HISTORY;
  if (close[n - 1] <= 0) return STATUS_BAD_PRICE;
  for (let i = Math.max(0, n - lookbackBars); i < n; i++) {
    if (close[i] <= 0) return STATUS_BAD_PRICE;
  }
  return STATUS_OK;
}

// The whole 16-slot record for one bar series; n is the length of `dates`,
// the price arrays may be longer.
function referenceRecord(dates, high, low, close, volume, params) {
  const n = dates.length;
  const p = (k) => params[k] | 0;
  const record = new Float64Array(RECORD_SLOTS).fill(NaN);
  record[SLOT.barCount] = n;
  record[SLOT.lastIndex] = n - 1;

  const status = historyStatus(close, n, p(PARAM.lookbackBars));
  record[SLOT.status] = status;
  if (status !== STATUS_OK) return record;

  record[SLOT.lastClose] = close[n - 1];
  record[SLOT.momentum] = momentumScore(close, n - 1);
  record[SLOT.momentumPrior] = momentumPrior(close, n, p(PARAM.lookbackBars), p(PARAM.priorExtraBars));
  record[SLOT.emaA] = emaSeries(close, n, p(PARAM.emaPeriodA));
  record[SLOT.emaB] = emaSeries(close, n, p(PARAM.emaPeriodB));
  record[SLOT.emaC] = emaSeries(close, n, p(PARAM.emaPeriodC));
  record[SLOT.avgDollarVolume] = avgDollarVolume(close, volume, n, p(PARAM.volumeWindow));
  const [best, index] = highestHigh(high, n, p(PARAM.highWindow));
  record[SLOT.highMax] = best;
  record[SLOT.highMaxIndex] = index;
  const rsiPeriod = p(PARAM.rsiPeriod);
  record[SLOT.rsiDaily] = rsiWilder(close, n, rsiPeriod);
  record[SLOT.adx] = adxWilder(high, low, close, n, p(PARAM.adxPeriod));
  const { weekly, monthly } = periodCloses(dates, close, n);
  record[SLOT.rsiWeekly] = rsiWilder(weekly, weekly.length, rsiPeriod);
  record[SLOT.rsiMonthly] = rsiWilder(monthly, monthly.length, rsiPeriod);
  return record;
}

module.exports = {
  MIN_HISTORY_BARS,
  MIN_PRIOR_BARS,
  DOLLAR_VOLUME_SCALE,
  HIGH_FLOOR,
  STATUS_OK,
  STATUS_SHORT_HISTORY,
  STATUS_BAD_PRICE,
  PARAM,
  SLOT,
  SLOT_NAMES,
  RECORD_SLOTS,
  addInt32,
  fmax,
  emaSeries,
  rsiWilder,
  adxWilder,
  momentumScore,
  momentumPriorApplies,
  momentumPrior,
  avgDollarVolume,
  highestHigh,
  splitDate,
  daysFromCivil,
  weekKey,
  monthKey,
  periodCloses,
  historyStatus,
  referenceRecord,
};
