'use strict';
// Turns one row into one bar. Both splitters (the byte scanner and the
// csv-parse path) hand every data row here as a byte buffer with field
// bounds, so each check and each message exists once.

const { InputError, describeField } = require('../input-error');
const { numberAt, isAbsent, dateAt, dateReason } = require('./fields');
const { DISPLAY } = require('./header-plan');
const { otherStyleEvidence } = require('./number-style');
const { formatDateKey } = require('../../dates');
const { skipRows } = require('./skipped-rows');

function fieldText(b, from, to) {
  return b.toString('utf8', from, to);
}

// What to throw for a number field that does not read in the plan's style:
// the file's evidence of the other style when it reads in that one (the
// file is then read again, see number-style.js), else the error.
function badNumber(file, line, role, b, from, to, plan) {
  const evidence = otherStyleEvidence(b, from, to, plan.decimalComma, line, role);
  if (evidence !== null) return evidence;
  return new InputError(file, line, `non-numeric ${DISPLAY[role]} ${describeField(fieldText(b, from, to))}`);
}

// A period field of D (or d, or nothing), spaces around allowed.
function isDailyPeriod(b, from, to) {
  while (from < to && b[from] === 32) from++;
  while (to > from && b[to - 1] === 32) to--;
  return from === to || (to - from === 1 && (b[from] | 32) === 100);
}

function readPrice(b, starts, ends, values, plan, role, line, file) {
  const k = plan[role];
  let v = values[k];
  if (Number.isNaN(v)) v = numberAt(b, starts[k], ends[k], plan.decimalComma);
  if (Number.isNaN(v)) throw badNumber(file, line, role, b, starts[k], ends[k], plan);
  return v;
}

// Reads the row whose fields are b[starts[k], ends[k]) into `out` (a
// Collector), or counts it in out.skipped (skipped-rows.js) as a missing
// day (high, low and close all empty or null: a day the source has no data
// for) or an incomplete bar (some of them, or Adj Close when prices are
// adjusted by it). values[k] is field k's value
// when the splitter already converted it (a plain decimal, or the date key
// of a YYYY-MM-DD or YYYYMMDD date), NaN when not. Throws an InputError naming
// the line for anything else that is wrong with it.
function readBar(b, starts, ends, values, line, plan, out, file) {
  if (plan.period >= 0 && !isDailyPeriod(b, starts[plan.period], ends[plan.period])) {
    const per = fieldText(b, starts[plan.period], ends[plan.period]);
    throw new InputError(file, line, `not a daily bar (period ${describeField(per)})`);
  }
  const id = plan.ticker >= 0 ? out.tickerId(b, starts[plan.ticker], ends[plan.ticker], line) : 0;
  const ds = starts[plan.date];
  const de = ends[plan.date];
  let date = values[plan.date];
  if (Number.isNaN(date)) date = dateAt(b, ds, de, plan.dateFormat);
  if (!(date > 0)) throw new InputError(file, line, dateReason(date, fieldText(b, ds, de), plan.dateFormat));
  if (date > plan.latestDay) {
    throw new InputError(file, line, `date ${formatDateKey(date)} is in the future (bars may run to ${formatDateKey(plan.latestDay)})`);
  }
  const dc = plan.decimalComma;
  const hk = plan.high;
  const lk = plan.low;
  const ck = plan.close;
  let h = values[hk];
  if (Number.isNaN(h)) h = numberAt(b, starts[hk], ends[hk], dc);
  let l = values[lk];
  if (Number.isNaN(l)) l = numberAt(b, starts[lk], ends[lk], dc);
  let c = values[ck];
  if (Number.isNaN(c)) c = numberAt(b, starts[ck], ends[ck], dc);
  if (Number.isNaN(h) || Number.isNaN(l) || Number.isNaN(c)) {
    // A price written as something other than a number refuses the row;
    // absent ones (empty or null) skip it.
    const noHigh = isAbsent(b, starts[hk], ends[hk]);
    const noLow = isAbsent(b, starts[lk], ends[lk]);
    const noClose = isAbsent(b, starts[ck], ends[ck]);
    if (Number.isNaN(h) && !noHigh) throw badNumber(file, line, 'high', b, starts[hk], ends[hk], plan);
    if (Number.isNaN(l) && !noLow) throw badNumber(file, line, 'low', b, starts[lk], ends[lk], plan);
    if (Number.isNaN(c) && !noClose) throw badNumber(file, line, 'close', b, starts[ck], ends[ck], plan);
    skipRows(out.skipped, noHigh && noLow && noClose ? 'missingDays' : 'incompleteBars', line);
    return;
  }
  let o = plan.open >= 0 ? readPrice(b, starts, ends, values, plan, 'open', line, file) : NaN;
  let v = NaN;
  const vk = plan.volume;
  if (vk >= 0 && (!Number.isNaN(values[vk]) || !isAbsent(b, starts[vk], ends[vk]))) {
    v = values[vk];
    if (Number.isNaN(v)) v = numberAt(b, starts[vk], ends[vk], dc);
    if (Number.isNaN(v)) throw badNumber(file, line, 'volume', b, starts[vk], ends[vk], plan);
    if (v < 0) throw new InputError(file, line, `negative Volume ${describeField(fieldText(b, starts[vk], ends[vk]))}`);
  }
  let close = c;
  const ak = plan.adjClose;
  if (ak >= 0) {
    let a = values[ak];
    if (Number.isNaN(a)) a = numberAt(b, starts[ak], ends[ak], dc);
    if (Number.isNaN(a)) {
      if (!isAbsent(b, starts[ak], ends[ak])) throw badNumber(file, line, 'adjClose', b, starts[ak], ends[ak], plan);
      // Without the adjusted close the bar's adjusted prices are not known;
      // raw prices do not need it.
      if (plan.adjusted) {
        skipRows(out.skipped, 'incompleteBars', line);
        return;
      }
    } else if (plan.adjusted && c > 0 && a !== c) {
      const f = a / c;
      h *= f;
      l *= f;
      o *= f;
      close = a;
    }
  }
  out.push(line, id, date, o, h, l, close, v);
}

module.exports = { readBar };
