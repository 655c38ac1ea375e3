'use strict';
// Weekly and monthly closes: the close of the last bar of each week
// (Saturday to Friday) and of each calendar month, built bar by bar.
//
// A date is YYYYMMDD split with division truncating toward zero. Its month
// key is year * 12 + month; its week key is floor((D - 2) / 7) for its day
// number D from 1970-01-01 (week 0 runs from Saturday 1970-01-03). A bar
// whose keys equal the previous bar's continues that period; any other
// opens a new element, so a key that comes back after a different one opens
// a new element too. Dates are not validated: every 32-bit value gets the
// keys the native module gives it.
//
// The forward pass asks `enterDate` only when a bar leaves the run of dates
// that share both keys with the bar before (`segLow`, `segLength` dates from
// it); every other bar costs it one subtraction and two comparisons. The
// element a period leaves receives the close of the bar before, and
// `finish` writes the last bar's close into both open elements.

// Days from 1970-01-01 in the proleptic Gregorian calendar by 400-year eras,
// for year >= 0 and month and day 0 to 99 (the parts of a date >= 0); months
// 0 to 2 count towards the year before. Exact in doubles for these inputs.
function daysFromCivil(year, month, day) {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.trunc((y >= 0 ? y : y - 399) / 400);
  const yoe = y - era * 400;
  const mp = month > 2 ? month - 3 : month + 9;
  const doy = Math.trunc((153 * mp + 2) / 5) + day - 1;
  const doe = yoe * 365 + Math.trunc(yoe / 4) - Math.trunc(yoe / 100) + doy;
  return era * 146097 + doe - 719468;
}

// Negative dates give negative months, which the native arithmetic treats as
// unsigned 64-bit values (wrapping on every step). Reproduced here with
// BigInt so that such dates get exactly the native keys; a week key beyond
// the safe-integer range stays a BigInt, which never equals a number key.
const U64 = (x) => BigInt.asUintN(64, x);
function weekKeyOfNegativeDate(date) {
  const year = Math.trunc(date / 10000);
  const yearMonth = Math.trunc(date / 100);
  const m = U64(BigInt(yearMonth - year * 100));
  const d = U64(BigInt(date - yearMonth * 100));
  const y = m <= 2n ? BigInt(year) - 1n : BigInt(year);
  const era = (y >= 0n ? y : y - 399n) / 400n;
  const yoe = U64(y - era * 400n);
  const mp = m > 2n ? U64(m - 3n) : m + 9n;
  const doy = U64(U64(U64(153n * mp) + 2n) / 5n + d - 1n);
  const doe = U64(yoe * 365n + yoe / 4n - yoe / 100n + doy);
  const days = BigInt.asIntN(64, U64(era) * 146097n + doe - 719468n);
  const r = (days % 7n) - 2n;
  const week = days / 7n + (r >= 0n ? 0n : r >= -7n ? -1n : -2n);
  return week >= BigInt(Number.MIN_SAFE_INTEGER) && week <= BigInt(Number.MAX_SAFE_INTEGER) ? Number(week) : week;
}

// The keys of one date, for callers that take dates one at a time (the pass
// below derives them run by run, with the same arithmetic).
function monthKey(date) {
  const year = Math.trunc(date / 10000);
  return year * 12 + (Math.trunc(date / 100) - year * 100);
}

function weekKey(date) {
  if (date < 0) return weekKeyOfNegativeDate(date);
  const year = (date / 10000) | 0;
  const yearMonth = (date / 100) | 0;
  return Math.floor((daysFromCivil(year, yearMonth - year * 100, date - yearMonth * 100) - 2) / 7);
}

const LAST_DAY_PART = 99;

class PeriodCloses {
  constructor(weekly, monthly) {
    this.weekly = weekly;
    this.monthly = monthly;
    this.weekCount = 0;
    this.monthCount = 0;
    this.prevWeek = NaN;   // no key equals NaN: the first bar opens both
    this.prevMonth = NaN;
    // The year-month part whose day numbers are cached: dates from monthLow
    // to monthLow + 99 have day number monthBase + (date - monthLow).
    this.monthLow = -1;
    this.monthBase = 0;
    this.monthKey = 0;
    this.segLow = 0;
    this.segLength = 0;
  }

  // A bar outside the current run: its keys decide whether it continues the
  // previous bar's week and month or opens new elements.
  enterDate(date, close, prevClose) {
    if (date < 0) {
      this.enterNegativeDate(date, close, prevClose);
      return;
    }
    const yearMonth = (date / 100) | 0;
    const low = yearMonth * 100;
    if (low !== this.monthLow) this.cacheMonth(date, yearMonth, low);
    const day = this.monthBase + (date - low);
    const week = Math.floor((day - 2) / 7);
    // The run of dates with this year-month part and this week.
    const saturday = week * 7 + 2;
    const from = saturday > this.monthBase ? saturday - this.monthBase : 0;
    const last = saturday + 6 - this.monthBase;
    const to = last < LAST_DAY_PART ? last : LAST_DAY_PART;
    this.segLow = low + from;
    this.segLength = to - from + 1;
    this.store(week, this.monthKey, close, prevClose);
  }

  cacheMonth(date, yearMonth, low) {
    const year = (date / 10000) | 0;
    const month = yearMonth - year * 100;
    this.monthLow = low;
    this.monthBase = daysFromCivil(year, month, 0);
    this.monthKey = year * 12 + month;
  }

  // Negative dates are rare enough to take the exact slow keys every time.
  enterNegativeDate(date, close, prevClose) {
    this.monthLow = -1;
    this.segLow = date;
    this.segLength = 0;
    this.store(weekKeyOfNegativeDate(date), monthKey(date), close, prevClose);
  }

  // Continues or opens the weekly and monthly elements for keys `week` and
  // `month`; a period that ends keeps the close of the bar before.
  store(week, month, close, prevClose) {
    if (week === this.prevWeek) {
      this.weekly[this.weekCount - 1] = close;
    } else {
      if (this.weekCount > 0) this.weekly[this.weekCount - 1] = prevClose;
      this.weekly[this.weekCount++] = close;
      this.prevWeek = week;
    }
    if (month === this.prevMonth) {
      this.monthly[this.monthCount - 1] = close;
    } else {
      if (this.monthCount > 0) this.monthly[this.monthCount - 1] = prevClose;
      this.monthly[this.monthCount++] = close;
      this.prevMonth = month;
    }
  }

  // After the last bar: the open elements end with its close.
  finish(lastClose) {
    this.weekly[this.weekCount - 1] = lastClose;
    this.monthly[this.monthCount - 1] = lastClose;
  }
}

// Scratch series reused from call to call (a bar opens at most one week and
// one month, so n elements suffice). Series longer than RETAINED_LENGTH get
// arrays of their own that are not kept after the call.
const RETAINED_LENGTH = 1 << 16;
let sharedWeekly = new Float64Array(4096);
let sharedMonthly = new Float64Array(4096);

function periodClosesFor(n) {
  if (n > RETAINED_LENGTH) return new PeriodCloses(new Float64Array(n), new Float64Array(n));
  if (sharedWeekly.length < n) {
    sharedWeekly = new Float64Array(RETAINED_LENGTH);
    sharedMonthly = new Float64Array(RETAINED_LENGTH);
  }
  return new PeriodCloses(sharedWeekly, sharedMonthly);
}

module.exports = { daysFromCivil, weekKeyOfNegativeDate, weekKey, monthKey, PeriodCloses, periodClosesFor };
