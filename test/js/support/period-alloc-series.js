'use strict';
// Bar series for the out-of-memory tests, built the same way in the test
// process and in its child.
//
// Weekly and monthly closes are collected in buffers that hold 1024 weeks
// and 512 months without the heap; room for n / 4 + 2 weekly and n / 18 + 2
// monthly closes is reserved before the scan. So:
//   daily12k     12,000 weekday bars: the reservation itself needs the heap;
//   weekly1100   1,100 bars one week apart: the reservation fits, but the
//                weekly closes outgrow the buffer during the scan;
//   monthly600   600 bars one month apart: the same for the monthly closes;
//   daily2000    2,000 weekday bars: everything fits, no heap at all.

const { randomWalkSeries, params, toDateNumber, DAY_MS } = require('./helpers');

function spaced(count, stepDays, seed) {
  const s = randomWalkSeries(count, seed);
  let ms = Date.UTC(1900, 0, 5);
  for (let i = 0; i < count; i++) {
    s.dates[i] = toDateNumber(ms);
    ms += DAY_MS * stepDays;
  }
  return s;
}

function monthly(count, seed) {
  const s = randomWalkSeries(count, seed);
  for (let i = 0; i < count; i++) {
    const y = 1900 + Math.floor(i / 12);
    const m = 1 + (i % 12);
    s.dates[i] = y * 10000 + m * 100 + 15;
  }
  return s;
}

const SERIES = {
  daily12k: () => randomWalkSeries(12000, 12, { start: 19700105 }),
  weekly1100: () => spaced(1100, 7, 11),
  monthly600: () => monthly(600, 6),
  daily2000: () => randomWalkSeries(2000, 2),
};

function generate(name) {
  const s = SERIES[name]();
  s.params = params({ rsiPeriod: 14 });
  return s;
}

module.exports = { generate, SERIES_NAMES: Object.keys(SERIES) };
