'use strict';
// Keeps one instrument's record up to date bar by bar: a year and a half of
// history pushed once, today's bar replaced as its price moves, the series
// saved as JSON and taken up again the next day. Every record equals what
// computeBars gives for the same bars.

const { createSeries, restoreSeries, computeBars } = require('..');

// Deterministic weekday bars from 2023-01-02 on.
function* weekdayBars(seed) {
  let state = seed >>> 0;
  const random = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296;
  };
  const day = new Date(Date.UTC(2023, 0, 2));
  let price = 80;
  for (;;) {
    if (day.getUTCDay() !== 0 && day.getUTCDay() !== 6) {
      price *= 1 + 0.0005 + 0.02 * (random() - 0.5);
      const close = Math.round(price * 100) / 100;
      yield {
        date: day.toISOString().slice(0, 10),
        high: Math.round(close * (1 + 0.01 * random()) * 100) / 100,
        low: Math.round(close * (1 - 0.01 * random()) * 100) / 100,
        close,
        volume: Math.round(1e6 * (0.5 + random())),
      };
    }
    day.setUTCDate(day.getUTCDate() + 1);
  }
}

const source = weekdayBars(11);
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
