'use strict';
// The whole symbol record in hand-tuned JavaScript: the competitor that
// bench/compare.js times against the add-on, to show what a careful
// JavaScript developer gets without native code. Not used by the package.
//
//   const { computeSymbolJs } = require('./bench/js-single-loop');
//   computeSymbolJs(dates, high, low, close, volume, params) -> Float64Array(16)
//
// Same arguments and the same 16-slot record as computeSymbol, without the
// argument checks (the benchmark passes an Int32Array of dates and of
// parameters and Float64Arrays of prices). A short backward scan of the
// look-back window decides the status and, on the way, whether the prior
// momentum window holds no close <= 0. Then ONE forward loop over the bars
// advances every indicator at once:
//
//   - three EMAs of the closes        e = a * x + b * e
//   - the daily Wilder RSI            p differences summed, then
//                                     avg = (avg * (p - 1) + move) / p
//   - the ADX                         true range with fmax (a single NaN is
//                                     dropped), smoothing from bar 0 on
//   - traded value and highest high   from the first bar of each window on
//   - weekly and monthly closes       Saturday-to-Friday weeks, calendar
//                                     months, into reused Float64Arrays
//
// The momentum scores read their five closes directly, and the weekly and
// monthly RSI run over the short period-close arrays after the loop.
//
// Speed: no allocation per bar or per call (apart from the returned record;
// the period-close arrays are reused and grow only for a longer series than
// any before), no Date objects, and no branch whose direction a random walk
// makes unpredictable: the RSI's up and down moves come from |d| by
// arithmetic, and the ADX's selections go through two-slot tables indexed by
// a comparison. Calendar arithmetic runs only when a bar leaves the run of
// dates that share both the previous bar's week and its month; for every
// other bar the test is one subtraction and one unsigned comparison.
//
// Exactness: every formula keeps the add-on's evaluation order, operand by
// operand (JavaScript neither fuses nor reorders floating-point operations),
// and every branch-free rewrite yields the same double as the plain form, so
// the records agree bit for bit. bench/compare.js checks that on every
// series it times and on a sweep of odd inputs. (Dates are not validated;
// for negative dates the calendar keys of the two may differ.)

const MIN_HISTORY_BARS = 253;
const MIN_PRIOR_BARS = 316;
const DOLLAR_VOLUME_SCALE = 10000000;
const HIGH_FLOOR = -1e300;
const RECORD_SLOTS = 16;

// Beyond this magnitude 2 * d could overflow; such differences take the
// plain (branching) form of the RSI moves.
const DOUBLING_SAFE = 8e307;

// The weekly and monthly closes of the current call, reused from call to
// call. A bar opens at most one week and one month, so n elements suffice.
let weekly = new Float64Array(16384);
let monthly = new Float64Array(16384);

// Two-slot selection tables: slot 0 stays 0, slot 1 receives the candidate.
const plusPick = new Float64Array(2);
const minusPick = new Float64Array(2);
// Larger-of table: slot 0 the fallback, slot 1 the candidate.
const largerPick = new Float64Array(2);

function ensureScratch(n) {
  if (weekly.length < n) {
    weekly = new Float64Array(n);
    monthly = new Float64Array(n);
  }
}

// The index from the two Wilder averages.
function rsiValue(avgGain, avgLoss) {
  if (avgLoss !== 0) return 100 - 100 / (avgGain / avgLoss + 1);
  if (avgGain !== 0) return 100;
  return 50;
}

// Wilder RSI at the last of `count` values (the short period-close series).
function rsiSeries(values, count, p) {
  if (p >= count || p < 1) return NaN;
  let gain = 0;
  let loss = 0;
  for (let i = 1; i <= p; i++) {
    const d = values[i] - values[i - 1];
    if (d >= 0) gain = gain + d;
    else loss = loss - d;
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
  return rsiValue(avgGain, avgLoss);
}

// Larger of two doubles; a single NaN operand is dropped.
function fmax(a, b) {
  return a >= b || b !== b ? a : b;
}

// Days from 1970-01-01 in the proleptic Gregorian calendar, by 400-year
// eras; months 0 to 2 count towards the year before.
function daysFromCivil(year, month, day) {
  const y = month >= 0 && month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yoe = y - era * 400;
  const mp = month > 2 || month < 0 ? month - 3 : month + 9;
  const doy = Math.trunc((153 * mp + 2) / 5) + day - 1;
  const doe = yoe * 365 + Math.trunc(yoe / 4) - Math.trunc(yoe / 100) + doy;
  return era * 146097 + doe - 719468;
}

// Day number of the Saturday that opens the week (Saturday to Friday) of day
// number d; day 2, 1970-01-03, was a Saturday.
function saturdayOnOrBefore(d) {
  return d - ((((d - 2) % 7) + 7) % 7);
}

// Momentum score at bar k: 0.4 for the 63-bar return, 0.2 for each of the
// 126-, 189- and 252-bar returns, added in this order.
function momentumAt(close, k) {
  const c = close[k];
  const r63 = c / close[k - 63] - 1;
  const r126 = c / close[k - 126] - 1;
  const r189 = c / close[k - 189] - 1;
  const r252 = c / close[k - 252] - 1;
  return 0.2 * r126 + 0.4 * r63 + 0.2 * r189 + 0.2 * r252;
}

function computeSymbolJs(dates, high, low, close, volume, params) {
  const n = dates.length;
  const out = new Float64Array(RECORD_SLOTS).fill(NaN);
  out[15] = n;
  out[14] = n - 1;

  // History gate: enough bars, and no close <= 0 at the last bar or in the
  // look-back window (a NaN close passes).
  const lookback = params[0] | 0;
  if (n < lookback || n < MIN_HISTORY_BARS) {
    out[0] = 1;
    return out;
  }
  if (close[n - 1] <= 0) {
    out[0] = 2;
    return out;
  }
  // The latest close <= 0 within the wider of the look-back window and the
  // prior momentum window (both end at the last bar) decides the gate and
  // the prior score's positivity test at once. The window starts are exact
  // doubles: a negative width puts them past the last bar (empty window).
  const span = (lookback + (params[1] | 0)) | 0;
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
  if (lastBad >= 0 && lastBad >= gateStart) {
    out[0] = 2;
    return out;
  }
  const priorApplies = n >= span && n >= MIN_PRIOR_BARS && !(lastBad >= 0 && lastBad >= priorStart);

  const highWindow = params[2] | 0;
  const volumeWindow = params[3] | 0;
  const rsiP = params[7] | 0;
  const adxPeriod = params[8] | 0;

  // EMA weights; the period becomes a double before one is added.
  const aA = 2.0 / ((params[4] | 0) + 1.0);
  const bA = 1.0 - aA;
  const aB = 2.0 / ((params[5] | 0) + 1.0);
  const bB = 1.0 - aB;
  const aC = 2.0 / ((params[6] | 0) + 1.0);
  const bC = 1.0 - aC;
  // ADX weights.
  const xa = 1.0 / adxPeriod;
  const xb = 1.0 - xa;
  // RSI. With a period below 1 the record gets NaN; the loop then only ever
  // takes the seeding branch.
  const rsiUsable = rsiP >= 1;
  const p = rsiUsable ? rsiP : 0x7fffffff;
  const keep = rsiP - 1;
  // First bar of each window; a window of zero or fewer bars starts past the
  // last bar, and none reaches before bar 0.
  const w = volumeWindow < n ? volumeWindow : n;
  const volumeStart = n - w;
  const m = highWindow < n ? highWindow : n;
  const highStart = n - m;

  ensureScratch(n);
  const wk = weekly;
  const mo = monthly;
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

  // Calendar. Dates from monthLow to monthLow + monthSpan share the
  // year-month part of the current month (day parts 0 to 99, or -99 to 0
  // for negative dates); within them the day number is monthBase plus the
  // offset from monthLow. weekStart is the day number of the Saturday that
  // opens the current week. The dates from segLow on, segLength of them,
  // keep both the week and the month: a bar among them only moves the
  // period closes on. A bar that leaves the week or the month (the key of
  // the month, year * 12 + month, decides) opens a new element, and the
  // element it leaves keeps the close of the bar before.
  const date0 = dates[0];
  const ym0 = (date0 / 100) | 0;
  const year0 = (date0 / 10000) | 0;
  const month0 = ym0 - year0 * 100;
  const dayMin0 = ym0 > 0 ? 0 : -99;
  let monthLow = ym0 * 100 + dayMin0;
  let monthSpan = (ym0 < 0 ? 0 : 99) - dayMin0;
  let monthBase = daysFromCivil(year0, month0, dayMin0) | 0;
  let monthKey = year0 * 12 + month0;
  let weekStart = saturdayOnOrBefore(monthBase + (date0 - monthLow));
  let weekCount = 1;
  let monthCount = 1;
  let fromDay = weekStart > monthBase ? weekStart : monthBase;
  let toDay = weekStart + 7 < monthBase + monthSpan + 1 ? weekStart + 7 : monthBase + monthSpan + 1;
  let segLow = monthLow + (fromDay - monthBase);
  let segLength = toDay - fromDay;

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
    if ((date - segLow) >>> 0 >= segLength) {
      let offset = date - monthLow;
      if (offset >>> 0 > monthSpan) {
        const ym = (date / 100) | 0;
        const year = (date / 10000) | 0;
        const month = ym - year * 100;
        const dayMin = ym > 0 ? 0 : -99;
        monthLow = ym * 100 + dayMin;
        monthSpan = (ym < 0 ? 0 : 99) - dayMin;
        monthBase = daysFromCivil(year, month, dayMin) | 0;
        offset = date - monthLow;
        const key = year * 12 + month;
        if (key !== monthKey) {
          mo[monthCount - 1] = prevC;
          monthCount++;
          monthKey = key;
        }
      }
      const day = monthBase + offset;
      if ((day - weekStart) >>> 0 >= 7) {
        wk[weekCount - 1] = prevC;
        weekCount++;
        weekStart = saturdayOnOrBefore(day);
      }
      fromDay = weekStart > monthBase ? weekStart : monthBase;
      toDay = weekStart + 7 < monthBase + monthSpan + 1 ? weekStart + 7 : monthBase + monthSpan + 1;
      segLow = monthLow + (fromDay - monthBase);
      segLength = toDay - fromDay;
    }

    prevC = c;
    prevH = h;
    prevL = l;
  }

  const last = close[n - 1];
  wk[weekCount - 1] = last;
  mo[monthCount - 1] = last;

  out[0] = 0;
  out[1] = last;
  out[2] = eA;
  out[3] = eB;
  out[4] = eC;
  out[5] = momentumAt(close, n - 1);
  if (priorApplies) out[6] = momentumAt(close, n - 64);
  out[7] = sum / w / DOLLAR_VOLUME_SCALE;
  out[8] = best;
  out[9] = bestIndex;
  if (rsiUsable && p < n) out[10] = rsiValue(avgGain, avgLoss);
  out[11] = rsiSeries(wk, weekCount, rsiP);
  out[12] = rsiSeries(mo, monthCount, rsiP);
  out[13] = adx;
  return out;
}

module.exports = { computeSymbolJs };
