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
};
