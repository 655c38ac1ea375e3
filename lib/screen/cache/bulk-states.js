'use strict';
// The engine's per-bar kernel states after a whole history, computed run by
// run instead of bar by bar: what BarStates.step (js-engine/record-state.js)
// leaves after stepping every bar, bit for bit, at a fraction of the cost,
// so that a screen that makes its cache costs little more than one that
// does not. test/js/screen/cache.test.js holds it to BarStates.step.
//
// Each kernel's state depends on its own inputs only, so they need not be
// advanced bar by bar together:
//   - the EMAs, the daily RSI and the ADX: their own steps up to the end of
//     the RSI's seeding, then one loop with their states in locals (the
//     steps' reads and writes of their Float64Arrays cost more than the
//     arithmetic, and side by side the chains of arithmetic overlap);
//   - the weekly and monthly RSI: the period closes as the single pass
//     finds them (period-closes.js), the closed ones stepped into the
//     kernel's RSI state, the last one left open.

const { PARAM } = require('../../layout');
const { BarStates } = require('../../js-engine/record-state');
const { EmaState } = require('../../js-engine/ema');
const { RsiState } = require('../../js-engine/rsi');
const { AdxState, fmax } = require('../../js-engine/adx-state');
const { PeriodRsiState } = require('../../js-engine/period-rsi-state');
const { periodClosesFor } = require('../../js-engine/period-closes');

const at = (fields, name) => fields.findIndex((f) => f.name === name);
const OWN = { bars: at(BarStates.FIELDS, 'bars'), date: at(BarStates.FIELDS, 'date'), lastBad: at(BarStates.FIELDS, 'lastBad') };
const EMA = { count: at(EmaState.FIELDS, 'count'), value: at(EmaState.FIELDS, 'value') };
const ADX = Object.fromEntries(AdxState.FIELDS.map((f, i) => [f.name, i]));
const RSI = Object.fromEntries(RsiState.FIELDS.map((f, i) => [f.name, i]));
const PERIOD = { elements: at(PeriodRsiState.FIELDS, 'elements'), key: at(PeriodRsiState.FIELDS, 'key'), open: at(PeriodRsiState.FIELDS, 'open') };

// Bars [from, n) into the EMA, daily RSI and ADX states, in one loop with
// the states in locals (independent chains of arithmetic side by side, as
// the single pass has them). Each formula is its kernel's step, operand
// for operand: EmaState (e = alpha * x + beta * e), RsiState past its
// seeding (avg = (avg * (p - 1) + move) / p, up = d if d > 0 else 0, down =
// -d if d < 0 else 0), AdxState past its first bar. Every kernel must
// already have taken bars [0, from), from >= 1 and beyond the RSI's seeding.
// The same loop finds the period closes as the single pass does (`periods`,
// period-closes.js, already given bars [0, from)) and returns the index of
// the latest close at or below zero from `from` on (`lastBad` if none).
function runSmoothed(states, periods, dates, high, low, close, from, n, lastBad) {
  const { emaA, emaB, emaC, rsiDaily, adx: adxKernel } = states;
  const aA = emaA.alpha;
  const bA = emaA.beta;
  const aB = emaB.alpha;
  const bB = emaB.beta;
  const aC = emaC.alpha;
  const bC = emaC.beta;
  let eA = emaA.s[EMA.value];
  let eB = emaB.s[EMA.value];
  let eC = emaC.s[EMA.value];
  const p = rsiDaily.period;
  const keep = rsiDaily.keep;
  const r = rsiDaily.s;
  let prev = r[RSI.prev];
  let avgGain = r[RSI.avgGain];
  let avgLoss = r[RSI.avgLoss];
  const x = adxKernel.s;
  const { alpha, beta } = adxKernel;
  let prevHigh = x[ADX.prevHigh];
  let prevLow = x[ADX.prevLow];
  let prevClose = x[ADX.prevClose];
  let atr = x[ADX.atr];
  let pdm = x[ADX.pdm];
  let mdm = x[ADX.mdm];
  let adx = x[ADX.adx];
  let started = x[ADX.started];
  let bad = lastBad;
  let segLow = periods.segLow;
  let segLength = periods.segLength;
  for (let i = from; i < n; i++) {
    const c = close[i];
    const h = high[i];
    const l = low[i];
    if (c <= 0) bad = i;
    const offset = dates[i] - segLow;
    if (offset < 0 || offset >= segLength) {
      periods.enterDate(dates[i], c, prev);
      segLow = periods.segLow;
      segLength = periods.segLength;
    }
    eA = aA * c + bA * eA;
    eB = aB * c + bB * eB;
    eC = aC * c + bC * eC;
    const d = c - prev;
    const up = d > 0 ? d : 0;
    const down = d < 0 ? -d : 0;
    avgGain = (avgGain * keep + up) / p;
    avgLoss = (avgLoss * keep + down) / p;
    prev = c;
    const moveUp = h - prevHigh;
    const moveDown = prevLow - l;
    const plusDM = moveUp > moveDown && moveUp > 0 ? moveUp : 0;
    const minusDM = moveDown > moveUp && moveDown > 0 ? moveDown : 0;
    const tr = fmax(h - l, fmax(Math.abs(h - prevClose), Math.abs(l - prevClose)));
    atr = atr * beta + tr * alpha;
    pdm = pdm * beta + plusDM * alpha;
    mdm = mdm * beta + minusDM * alpha;
    if (atr !== 0) {
      const plusDI = (pdm * 100) / atr;
      const minusDI = (mdm * 100) / atr;
      const sum = minusDI + plusDI;
      if (sum !== 0) {
        const dx = (Math.abs(plusDI - minusDI) * 100) / sum;
        if (started === 1) {
          adx = adx * beta + dx * alpha;
        } else {
          adx = dx;
          started = 1;
        }
      }
    }
    prevHigh = h;
    prevLow = l;
    prevClose = c;
  }
  const m = n - from;
  emaA.s[EMA.value] = eA;
  emaB.s[EMA.value] = eB;
  emaC.s[EMA.value] = eC;
  for (const k of [emaA, emaB, emaC]) k.s[EMA.count] += m;
  r[RSI.prev] = prev;
  r[RSI.avgGain] = avgGain;
  r[RSI.avgLoss] = avgLoss;
  r[RSI.count] += m;
  x[ADX.prevHigh] = prevHigh;
  x[ADX.prevLow] = prevLow;
  x[ADX.prevClose] = prevClose;
  x[ADX.atr] = atr;
  x[ADX.pdm] = pdm;
  x[ADX.mdm] = mdm;
  x[ADX.adx] = adx;
  x[ADX.started] = started;
  x[ADX.count] += m;
  return bad;
}

// A fresh PeriodRsiState after bars whose period closes are
// elements[0, count), the last of them still open, the last bar dated
// `lastDate` with close `lastClose`.
function setPeriodState(kernel, elements, count, lastDate, lastClose) {
  const s = kernel.s;
  for (let k = 0; k + 1 < count; k++) kernel.closed.step(elements[k]);
  s[PERIOD.elements] = count;
  s[PERIOD.key] = kernel.keyOf(lastDate);
  s[PERIOD.open] = lastClose;
}

// Per thread: one BarStates for the parameters, set back to its first
// state for each series (a copy of that state).
let reused = null;
function freshStates(params) {
  if (reused === null || !reused.params.every((v, i) => v === params[i])) {
    const states = new BarStates(params);
    reused = { states, params: Int32Array.from(params), initial: states.s.slice() };
  }
  reused.states.s.set(reused.initial);
  return reused.states;
}

// The BarStates fields (a Float64Array in BarStates.FIELDS order) after
// bars [0, n) of the columns, for parameter vector `params` (a view valid
// until the next call).
function bulkStates(params, dates, high, low, close, n) {
  const states = freshStates(params);
  const s = states.s;
  if (n === 0) return s;
  // The first bars, through the seeding of the RSI, by the kernels' own
  // steps and the period closes' own pass; the rest in one loop.
  const first = Math.min(n, Math.max(1, states.rsiDaily.period + 1));
  const periods = periodClosesFor(n);
  let lastBad = -1;
  for (let i = 0; i < first; i++) {
    const c = close[i];
    states.emaA.step(c);
    states.emaB.step(c);
    states.emaC.step(c);
    states.rsiDaily.step(c);
    states.adx.step(high[i], low[i], c);
    if (c <= 0) lastBad = i;
    if (i === 0) {
      periods.enterDate(dates[0], c, c);
    } else {
      const offset = dates[i] - periods.segLow;
      if (offset < 0 || offset >= periods.segLength) periods.enterDate(dates[i], c, close[i - 1]);
    }
  }
  lastBad = runSmoothed(states, periods, dates, high, low, close, first, n, lastBad);
  periods.finish(close[n - 1]);
  setPeriodState(states.rsiWeekly, periods.weekly, periods.weekCount, dates[n - 1], close[n - 1]);
  setPeriodState(states.rsiMonthly, periods.monthly, periods.monthCount, dates[n - 1], close[n - 1]);

  s[OWN.lastBad] = lastBad;
  s[OWN.date] = dates[n - 1];
  s[OWN.bars] = n;
  return s;
}

module.exports = { bulkStates };
