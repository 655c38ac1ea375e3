'use strict';
// Calendar dates as the module reads them: YYYYMMDD integers
// (year × 10000 + month × 100 + day). Every other part of the package
// converts through these helpers, so the rules for a valid day live here.

const DAY_MS = 86400000;

function isLeapYear(y) {
  return (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;
}

function daysInMonth(y, m) {
  if (m === 2) return isLeapYear(y) ? 29 : 28;
  return m === 4 || m === 6 || m === 9 || m === 11 ? 30 : 31;
}

// True for a real calendar day in years 1 to 9999.
function isValidDay(y, m, d) {
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

// The YYYYMMDD key of a valid day, NaN otherwise.
function dateKey(y, m, d) {
  return isValidDay(y, m, d) ? y * 10000 + m * 100 + d : NaN;
}

function splitKey(key) {
  return { year: Math.floor(key / 10000), month: Math.floor(key / 100) % 100, day: key % 100 };
}

// 'YYYY-MM-DD' text of a key.
function formatDateKey(key) {
  const s = String(key).padStart(8, '0');
  return `${s.slice(0, 4)}-${s.slice(4, 6)}-${s.slice(6, 8)}`;
}

// The key of the UTC calendar day holding the epoch-millisecond time `ms`.
function keyFromUtcMs(ms) {
  const d = new Date(ms);
  return d.getUTCFullYear() * 10000 + (d.getUTCMonth() + 1) * 100 + d.getUTCDate();
}

// Epoch milliseconds of the key's day at 00:00 UTC.
function utcMsFromKey(key) {
  const { year, month, day } = splitKey(key);
  const d = new Date(0);
  d.setUTCFullYear(year, month - 1, day);
  return d.getTime();
}

// ---------------------------------------------------------------------------
// Dates as JavaScript callers give them. Each form means one calendar day:
//
//   - a number below 100,000,000 in magnitude: YYYYMMDD;
//   - a number of 100,000,000,000 or more in magnitude: epoch milliseconds,
//     an instant (below); the numbers in between are refused, since they are
//     neither (epoch seconds fall there);
//   - a string 'YYYY-MM-DD' or 'YYYYMMDD', optionally followed by 'T' or a
//     space and a time of day with an optional zone ('2024-01-05T16:00:00Z',
//     '2024-01-05 09:30-05:00'): the date as written; the time and zone are
//     ignored, so the day is the one the writer's calendar showed;
//   - a Date, or epoch milliseconds: an instant. An instant at exactly
//     midnight of the process's local time is that local calendar day (what
//     `new Date(2024, 0, 5)` makes, in any time zone); any other instant is
//     its UTC calendar day (what `new Date('2024-01-05')`, `Date.UTC(...)` or
//     a timestamp during the trading day give). So Dates built either way
//     mean the same day whatever the process's time zone.

const YYYYMMDD_LIMIT = 1e8;
const EPOCH_MS_FLOOR = 1e11;

const TIME_OF_DAY = String.raw`(?:[T ]\d{2}:\d{2}(?::\d{2}(?:[.,]\d+)?)?\s*(?:Z|[+-]\d{2}(?::?\d{2})?)?)?`;
const DASHED_DATE = new RegExp(String.raw`^(\d{4})-(\d{2})-(\d{2})${TIME_OF_DAY}$`);
const COMPACT_DATE = new RegExp(String.raw`^(\d{4})(\d{2})(\d{2})${TIME_OF_DAY}$`);

// The key of a YYYYMMDD number, NaN unless it names a real day.
function keyFromNumber(value) {
  if (!Number.isInteger(value)) return NaN;
  const { year, month, day } = splitKey(value);
  return dateKey(year, month, day);
}

// The key of the date written at the start of an ISO-style text, NaN when
// the text is not one of the forms above or the day does not exist.
function keyFromDateText(text) {
  const s = text.trim();
  const m = DASHED_DATE.exec(s) || COMPACT_DATE.exec(s);
  return m === null ? NaN : dateKey(Number(m[1]), Number(m[2]), Number(m[3]));
}

// The calendar day an instant stands for (see above); NaN for an invalid
// time or a day outside years 1 to 9999.
function keyFromInstant(ms) {
  const d = new Date(ms);
  if (Number.isNaN(d.getTime())) return NaN;
  if (d.getHours() === 0 && d.getMinutes() === 0 && d.getSeconds() === 0 && d.getMilliseconds() === 0) {
    return dateKey(d.getFullYear(), d.getMonth() + 1, d.getDate());
  }
  return dateKey(d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate());
}

// The YYYYMMDD key of a date in any of the forms above, NaN otherwise.
function dayKeyOf(value) {
  if (typeof value === 'number') {
    const size = Math.abs(value);
    if (size < YYYYMMDD_LIMIT) return keyFromNumber(value);
    return size >= EPOCH_MS_FLOOR && Number.isFinite(value) ? keyFromInstant(value) : NaN;
  }
  if (typeof value === 'string') return keyFromDateText(value);
  if (value instanceof Date) return keyFromInstant(value.getTime());
  return NaN;
}

module.exports = {
  DAY_MS,
  isLeapYear,
  daysInMonth,
  isValidDay,
  dateKey,
  splitKey,
  formatDateKey,
  keyFromUtcMs,
  utcMsFromKey,
  keyFromNumber,
  keyFromDateText,
  keyFromInstant,
  dayKeyOf,
};
