'use strict';
// Keeps one instrument's record up to date bar by bar: a year and a half of
// history pushed once, today's bar replaced as its price moves, the series
// saved as JSON and taken up again the next day. Every record equals what
// computeBars gives for the same bars.

const { createSeries, restoreSeries, computeBars } = require('..');

// Weekday bars from 2023-01-02 on, one at a time as bar objects, made up by
// the package's sample generator (the one the screener's built-in universe
// uses).
const { sampleBars } = require('../lib/screen/inputs/sample');
const { formatDateKey } = require('../lib/dates');

function* weekdayBars(seed, count) {
  const s = sampleBars(count, seed, { start: 20230102 });
  for (let i = 0; i < count; i++) {
    yield { date: formatDateKey(s.dates[i]), high: s.high[i], low: s.low[i], close: s.close[i], volume: s.volume[i] };
  }
}

const source = weekdayBars(11, 382);
const history = [];
const series = createSeries({ rsiPeriod: 14 });
for (let i = 0; i < 380; i++) {
  history.push(source.next().value);
  series.push(history[i]);
}

const show = (label, r) => console.log(`${label.padEnd(28)} ${r.statusName} bars ${r.barCount}, close ${r.lastClose.toFixed(2)}, `
  + `RSI ${r.rsiDaily.toFixed(2)}, weekly RSI ${r.rsiWeekly.toFixed(2)}, ADX ${r.adx.toFixed(2)}`);
show('after the history', series.record());

// Today's bar as it forms: the first quote, then two updates.
const today = source.next().value;
const mid = Math.round((today.high + today.low) * 50) / 100;
series.push({ ...today, high: mid, low: mid, close: mid, volume: 1e5 });
show('today, first quote', series.record());
series.replaceLast({ ...today, close: today.high, volume: 6e5 });
show('today, later', series.record());
series.replaceLast(today);
show('today, at the close', series.record());

// Saved tonight, taken up tomorrow.
const saved = JSON.stringify(series);
const tomorrow = restoreSeries(saved);
history.push(today);
const next = source.next().value;
history.push(next);
tomorrow.push(next);
show('tomorrow, restored', tomorrow.record());

const whole = computeBars(history);
const same = Object.keys(whole).every((key) => Object.is(whole[key], tomorrow.record()[key]));
console.log(`saved state ${saved.length} characters; same as computeBars over all ${history.length} bars: ${same}`);
