'use strict';
// Child of time-zones.test.js, run under a given TZ: computes one bar
// history's record from dates in every form and prints the records and the
// date keys as JSON.

const { computeBars, toDateKey } = require('../../../lib/index.js');

// 600 weekdays from Tuesday 2019-01-01 (UTC calendar), spanning every
// daylight-saving change of two years.
const days = [];
for (let t = Date.UTC(2019, 0, 1); days.length < 600; t += 86400000) {
  const wd = new Date(t).getUTCDay();
  if (wd !== 0 && wd !== 6) days.push(t);
}
const bars = days.map((t, i) => {
  const close = 100 + 20 * Math.sin(i / 23) + i / 10;
  return { t, high: close + 1, low: close - 1, close, volume: 1000 + i };
});
const ymd = (t) => new Date(t).toISOString().slice(0, 10);
const forms = {
  utcDates: (b) => new Date(b.t),
  localDates: (b) => {
    const d = new Date(b.t);
    return new Date(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate());
  },
  // A timestamp during the trading day (14:30 UTC) is its UTC day.
  utcDuringTheDay: (b) => new Date(b.t + 14.5 * 3600000),
  isoDateTimes: (b) => `${ymd(b.t)}T09:30:00-05:00`,
  epochMs: (b) => b.t,
  strings: (b) => ymd(b.t),
};
const out = { tz: process.env.TZ, offsetMinutes: new Date(days[0]).getTimezoneOffset(), records: {}, keys: {} };
for (const [name, form] of Object.entries(forms)) {
  const dated = bars.map((b) => ({ date: form(b), high: b.high, low: b.low, close: b.close, volume: b.volume }));
  out.records[name] = computeBars(dated);
  out.keys[name] = dated.map((b) => toDateKey(b.date)).join(',');
}
process.stdout.write(JSON.stringify(out));
