'use strict';
// The record's indicators in ONE forward loop over the bars, after the
// history gate has passed. Each bar advances every indicator at once:
//
//   - three EMAs of the closes        e = a * x + b * e
//   - the daily Wilder RSI            p differences summed, then
//                                     avg = (avg * (p - 1) + move) / p
//   - the ADX                         true range with fmax (a single NaN is
//                                     dropped), smoothing from bar 0 on
//   - traded value and highest high   from the first bar of each window on
//   - weekly and monthly closes       period-closes.js, only when a bar
//                                     leaves the run of its week and month
//
// The momentum scores read their five closes directly, and the weekly and
// monthly RSI run over the short period-close series after the loop.
//
// Exactness: every formula keeps the native evaluation order operand by
// operand (JavaScript neither fuses nor reorders floating-point operations),
// and every branch-free rewrite below yields the same double as the plain
// form, so the records agree bit for bit with the native module.
//
// Speed: no allocation per bar (the period-close series are reused), no Date
// objects, and no branch whose direction a random walk makes unpredictable:
// the RSI's up and down moves come from |d| by arithmetic, and the ADX's
// selections go through two-slot tables indexed by a comparison. The steps
// are written out here rather than called from the kernels' one-step forms
// (ema.js's emaStep, rsi.js's wilderStep, adx-state.js's AdxState, which a
// series advances bar by bar): calls in this loop measured 5 to 15% slower
// on 5,000-bar histories. The series tests hold both to the same doubles.

const { PARAM, SLOT, HIGH_FLOOR, STATUS_OK, MOMENTUM_HORIZON } = require('../layout');
const { emaAlpha } = require('./ema');
const { rsiValue, rsiSeries } = require('./rsi');
const { fmax } = require('./adx-state');
const { momentumAt } = require('./momentum');
const { periodClosesFor } = require('./period-closes');
const { windowBars, meanTradedValue } = require('./window-stats');

// Beyond this magnitude 2 * d could overflow; such differences take the
// plain (branching) form of the RSI moves.
const DOUBLING_SAFE = 8e307;

// Two-slot selection tables: slot 0 stays 0, slot 1 receives the candidate.
const plusPick = new Float64Array(2);
const minusPick = new Float64Array(2);
// Larger-of table: slot 0 the fallback, slot 1 the candidate.
const largerPick = new Float64Array(2);

// Fills every indicator slot of `out` (status OK, n >= MIN_HISTORY_BARS).
function fillRecord(out, dates, high, low, close, volume, params, n, priorApplies) {
  const highWindow = params[PARAM.highWindow];
  const volumeWindow = params[PARAM.volumeWindow];
  const rsiP = params[PARAM.rsiPeriod];
  const adxPeriod = params[PARAM.adxPeriod];

  // EMA weights.
  const aA = emaAlpha(params[PARAM.emaPeriodA]);
  const bA = 1.0 - aA;
  const aB = emaAlpha(params[PARAM.emaPeriodB]);
  const bB = 1.0 - aB;
  const aC = emaAlpha(params[PARAM.emaPeriodC]);
  const bC = 1.0 - aC;
  // ADX weights.
  const xa = 1.0 / adxPeriod;
  const xb = 1.0 - xa;
  // RSI. With a period below 1 the slot stays NaN; the loop then only ever
  // takes the seeding branch.
  const rsiUsable = rsiP >= 1;
  const p = rsiUsable ? rsiP : 0x7fffffff;
  const keep = rsiP - 1;
  // First bar of each window; a window of zero or fewer bars starts past the
  // last bar, and none reaches before bar 0.
  const w = windowBars(volumeWindow, n);
  const volumeStart = n - w;
  const highStart = n - windowBars(highWindow, n);

  const periods = periodClosesFor(n);
  const pp = plusPick;
  const mp = minusPick;
  const lp = largerPick;

  // Bar 0 seeds everything.
  let c = close[0];
  let h = high[0];
  let l = low[0];
  let eA = c;
  let eB = c;
  let eC = c;
  let gain = 0;
  let loss = 0;
  let avgGain = 0;
  let avgLoss = 0;
  let sum = 0.0;
  if (volumeStart <= 0) sum = sum + c * volume[0];
  let best = HIGH_FLOOR;
  let bestIndex = highStart;
  if (highStart <= 0 && h > best) {
    best = h;
    bestIndex = 0;
  }
  let atr = h - l;
  let pdm = 0;
  let mdm = 0;
  let adx = NaN;
  let started = false;
  if (atr !== 0) {
    const plusDI = (pdm * 100) / atr;
    const minusDI = (mdm * 100) / atr;
    const s = minusDI + plusDI;
    if (s !== 0) {
      adx = (Math.abs(plusDI - minusDI) * 100) / s;
      started = true;
    }
  }
  periods.enterDate(dates[0], c, c);
  let segLow = periods.segLow;
  let segLength = periods.segLength;

  let prevC = c;
  let prevH = h;
  let prevL = l;
  for (let i = 1; i < n; i++) {
    c = close[i];
    h = high[i];
    l = low[i];

    // EMAs.
    eA = aA * c + bA * eA;
    eB = aB * c + bB * eB;
    eC = aC * c + bC * eC;

    // Daily RSI.
    const d = c - prevC;
    if (i <= p) {
      if (d >= 0) gain = gain + d;
      else loss = loss - d;
      if (i === p) {
        avgGain = gain / p;
        avgLoss = loss / p;
      }
    } else {
      // up = d if d > 0 else 0, down = -d if d < 0 else 0 (0 for NaN too):
      // for finite d whose double cannot overflow, (d + |d|) * 0.5 and
      // (|d| - d) * 0.5 are exactly these, signs of zero included.
      const a = Math.abs(d);
      let up;
      let down;
      if (a <= DOUBLING_SAFE) {
        up = (d + a) * 0.5;
        down = (a - d) * 0.5;
      } else {
        up = d > 0 ? d : 0;
        down = d < 0 ? -d : 0;
      }
      avgGain = (avgGain * keep + up) / p;
      avgLoss = (avgLoss * keep + down) / p;
    }

    // ADX. plusDM = up if up > down and up > 0, else 0; minusDM likewise.
    const up = h - prevH;
    const down = prevL - l;
    const plusWins = (up > down) & (up > 0);
    const minusWins = (down > up) & (down > 0);
    pp[1] = up;
    mp[1] = down;
    const plusDM = pp[plusWins];
    const minusDM = mp[minusWins];
    // tr = fmax(h - l, fmax(|h - prevC|, |l - prevC|)). Without NaN a plain
    // larger-of gives the same value (at most the sign of a zero differs,
    // which the smoothing cannot show); a NaN operand takes fmax itself.
    const tr0 = h - l;
    const tr1 = Math.abs(h - prevC);
    const tr2 = Math.abs(l - prevC);
    let tr;
    if (tr0 + tr1 + tr2 === tr0 + tr1 + tr2) {
      lp[0] = tr2;
      lp[1] = tr1;
      const t12 = lp[(tr1 > tr2) | 0];
      lp[0] = t12;
      lp[1] = tr0;
      tr = lp[(tr0 > t12) | 0];
    } else {
      tr = fmax(tr0, fmax(tr1, tr2));
    }
    atr = atr * xb + tr * xa;
    pdm = pdm * xb + plusDM * xa;
    mdm = mdm * xb + minusDM * xa;
    if (atr !== 0) {
      const plusDI = (pdm * 100) / atr;
      const minusDI = (mdm * 100) / atr;
      const s = minusDI + plusDI;
      if (s !== 0) {
        const dx = (Math.abs(plusDI - minusDI) * 100) / s;
        if (started) {
          adx = adx * xb + dx * xa;
        } else {
          adx = dx;
          started = true;
        }
      }
    }

    // Window statistics.
    if (i >= volumeStart) sum = sum + c * volume[i];
    if (i >= highStart && h > best) {
      best = h;
      bestIndex = i;
    }

    // Weekly and monthly closes.
    const date = dates[i];
    const offset = date - segLow;
    if (offset < 0 || offset >= segLength) {
      periods.enterDate(date, c, prevC);
      segLow = periods.segLow;
      segLength = periods.segLength;
    }

    prevC = c;
    prevH = h;
    prevL = l;
  }

  const last = close[n - 1];
  periods.finish(last);

  out[SLOT.status] = STATUS_OK;
  out[SLOT.lastClose] = last;
  out[SLOT.emaA] = eA;
  out[SLOT.emaB] = eB;
  out[SLOT.emaC] = eC;
  out[SLOT.momentum] = momentumAt(close, n - 1);
  if (priorApplies) out[SLOT.momentumPrior] = momentumAt(close, n - 1 - MOMENTUM_HORIZON);
  out[SLOT.avgDollarVolume] = meanTradedValue(sum, w);
  out[SLOT.highMax] = best;
  out[SLOT.highMaxIndex] = bestIndex;
  if (rsiUsable && p < n) out[SLOT.rsiDaily] = rsiValue(avgGain, avgLoss);
  out[SLOT.rsiWeekly] = rsiSeries(periods.weekly, periods.weekCount, rsiP);
  out[SLOT.rsiMonthly] = rsiSeries(periods.monthly, periods.monthCount, rsiP);
  out[SLOT.adx] = adx;
}

module.exports = { fillRecord };
