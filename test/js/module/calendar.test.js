'use strict';
// Weekly (Saturday to Friday) and monthly closes, observed through the
// weekly and monthly RSI slots.
//
// Each fixture prepends a long block of bars that all carry one early date
// and the close 100: the block passes the history gate and contributes
// exactly one weekly and one monthly close. The bars under test follow it.
// If the module reduces them to the expected period closes, then for every
// period p the weekly RSI equals the RSI of [100, ...expected weekly closes]
// (and likewise monthly), and a period equal to the number of closes gives
// NaN.

const test = require('node:test');
const assert = require('node:assert/strict');
const { referenceRecord, rsiWilder, SLOT } = require('../support/reference/record');
const { forEachEngine, params, compute, assertSameRecord, weekdayDates, seededRandom, toDateNumber, DAY_MS } = require('../support/helpers');

const BLOCK_BARS = 260;
const BLOCK_DATE = 19000315;

function withBlock(dates, closes) {
  const n = BLOCK_BARS + dates.length;
  const s = {
    dates: new Int32Array(n).fill(BLOCK_DATE),
    close: new Float64Array(n).fill(100),
  };
  s.dates.set(dates, BLOCK_BARS);
  s.close.set(closes, BLOCK_BARS);
  s.high = s.close.map((c) => c + 1);
  s.low = s.close.map((c) => c - 1);
  s.volume = new Float64Array(n).fill(1000);
  return s;
}

// Closes that go up and down so that different period closes give
// different RSI values.
const CLOSES = [101, 97, 105, 93, 110, 88, 120, 91, 104, 99, 108, 95];

forEachEngine((engine) => {
  function assertPeriodCloses(name, dates, weekly, monthly) {
    const closes = CLOSES.slice(0, dates.length);
    const s = withBlock(dates, closes);
    const expectWeekly = [100, ...weekly.map((k) => closes[k])];
    const expectMonthly = [100, ...monthly.map((k) => closes[k])];
    const longest = Math.max(expectWeekly.length, expectMonthly.length);
    for (let rsiPeriod = 1; rsiPeriod <= longest; rsiPeriod++) {
      const p = params({ lookbackBars: 0, rsiPeriod });
      const record = compute(engine, s, p);
      assert.equal(record[SLOT.status], 0, name);
      const context = `${name}, rsiPeriod ${rsiPeriod}`;
      assert.ok(Object.is(record[SLOT.rsiWeekly], rsiWilder(expectWeekly, expectWeekly.length, rsiPeriod)),
        `${context}: weekly closes should be [${expectWeekly}], rsiWeekly ${record[SLOT.rsiWeekly]}`);
      assert.ok(Object.is(record[SLOT.rsiMonthly], rsiWilder(expectMonthly, expectMonthly.length, rsiPeriod)),
        `${context}: monthly closes should be [${expectMonthly}], rsiMonthly ${record[SLOT.rsiMonthly]}`);
      assertSameRecord(record, referenceRecord(s.dates, s.high, s.low, s.close, s.volume, p), context);
    }
    // As many closes as the period: too few for the RSI.
    const w = compute(engine, s, params({ lookbackBars: 0, rsiPeriod: expectWeekly.length }));
    assert.ok(Number.isNaN(w[SLOT.rsiWeekly]), `${name}: ${expectWeekly.length} weekly closes expected`);
    const m = compute(engine, s, params({ lookbackBars: 0, rsiPeriod: expectMonthly.length }));
    assert.ok(Number.isNaN(m[SLOT.rsiMonthly]), `${name}: ${expectMonthly.length} monthly closes expected`);
  }

  // [name, dates of the bars under test, indexes of the bars whose closes end
  //  up as weekly closes, the same for monthly closes]
  const CASES = [
    ['Monday to Friday, then the next Monday',
      [20240108, 20240109, 20240110, 20240111, 20240112, 20240115], [4, 5], [5]],
    ['a Saturday bar joins the following week',
      [20240111, 20240112, 20240113, 20240115, 20240116], [1, 4], [4]],
    ['a Sunday bar joins the following week',
      [20240112, 20240114, 20240115], [0, 2], [2]],
    ['a Saturday bar alone, then the Friday before and the Monday after',
      [20240112, 20240113, 20240119, 20240120], [0, 2, 3], [3]],
    ['last two days of a month, then the first of the next',
      [20240130, 20240131, 20240201], [2], [1, 2]],
    ['leap day at a month end',
      [20240228, 20240229, 20240301], [2], [1, 2]],
    ['last Friday of a year, then the first trading day of the next',
      [20231228, 20231229, 20240102], [1, 2], [1, 2]],
    ['a week that runs across the new year',
      [20221230, 20221231, 20230102, 20230106, 20230109], [0, 3, 4], [1, 4]],
    ['Friday, Thursday, Friday of one week after earlier weeks',
      [20240102, 20240105, 20240108, 20240112, 20240111, 20240112], [1, 5], [5]],
    ['Friday, a week later, then the first Friday again',
      [20240112, 20240119, 20240112], [0, 1, 2], [2]],
    ['a month that comes back after another',
      [20240131, 20240201, 20240130], [2], [0, 1, 2]],
    ['1970-01-02 is a Friday and 1970-01-03 a Saturday',
      [19700101, 19700102, 19700103], [1, 2], [2]],
    ['1970-01-03 to 1970-01-09 form one week',
      [19700103, 19700104, 19700105, 19700106, 19700107, 19700108, 19700109, 19700110], [6, 7], [7]],
    ['the last day of 1969 and the first of 1970',
      [19691231, 19700101], [1], [0, 1]],
    // 1600-02-28 is a Monday; 1700-02-28 and 2100-02-28 are Sundays.
    ['centuries that are and are not leap years',
      [16000228, 16000229, 16000301, 17000228, 17000301, 20000229, 21000228, 21000301], [2, 4, 5, 7], [1, 2, 3, 4, 5, 6, 7]],
    ['the same date on every bar', [20240110, 20240110, 20240110], [2], [2]],
  ];

  test('period closes at calendar boundaries', () => {
    for (const [name, dates, weekly, monthly] of CASES) assertPeriodCloses(name, dates, weekly, monthly);
  });

  test('about one year of daily bars: a weekly RSI but too few monthly closes for period 14', () => {
    for (const start of [20100104, 20100120, 20111230]) {
      const dates = weekdayDates(253, start);
      const n = dates.length;
      const series = {
        dates,
        close: Float64Array.from({ length: n }, (_, i) => 50 + 5 * Math.sin(i / 3) + i / 40),
      };
      series.high = series.close.map((c) => c + 0.5);
      series.low = series.close.map((c) => c - 0.5);
      series.volume = new Float64Array(n).fill(1e5);
      const p = params({ rsiPeriod: 14 });
      const record = compute(engine, series, p);
      assert.equal(record[SLOT.status], 0);
      assert.ok(Number.isFinite(record[SLOT.rsiWeekly]), `start ${start}: rsiWeekly ${record[SLOT.rsiWeekly]}`);
      assert.ok(Number.isNaN(record[SLOT.rsiMonthly]), `start ${start}: rsiMonthly ${record[SLOT.rsiMonthly]}`);
      assertSameRecord(record, referenceRecord(series.dates, series.high, series.low, series.close, series.volume, p));
    }
  });

  test('irregular dates over eight centuries', () => {
    // Mostly gaps of one to three days, so that weeks and months hold several
    // bars, with jumps of one month to a few years in between.
    const random = seededRandom(1600);
    const n = 4000;
    const dates = new Int32Array(n);
    let ms = Date.UTC(1601, 0, 1);
    for (let i = 0; i < n; i++) {
      dates[i] = toDateNumber(ms);
      ms += DAY_MS * (random() < 0.9 ? random.int(1, 3) : random.int(30, 1400));
    }
    assert.ok(dates[n - 1] > 21000000, `last date ${dates[n - 1]}`);
    const close = Float64Array.from({ length: n }, () => 20 + 10 * random());
    const s = { dates, close, high: close.map((c) => c + 1), low: close.map((c) => c - 1), volume: new Float64Array(n).fill(1) };
    for (const rsiPeriod of [1, 2, 3, 14, 200]) {
      const p = params({ rsiPeriod });
      assertSameRecord(compute(engine, s, p), referenceRecord(dates, s.high, s.low, close, s.volume, p), `rsiPeriod ${rsiPeriod}`);
    }
  });
});
