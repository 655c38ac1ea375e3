'use strict';
// Computes and prints one symbol record for a generated ten-year daily
// price series: the raw 16-slot record, then each value by name.

const { computeSymbol, decodeRecord, defaultParams, version } = require('..');

// Deterministic random walk over weekdays, starting 2015-01-02.
function generateSeries(bars, seed) {
  let state = seed >>> 0;
  const random = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const dates = new Int32Array(bars);
  const high = new Float64Array(bars);
  const low = new Float64Array(bars);
  const close = new Float64Array(bars);
  const volume = new Float64Array(bars);
  const day = new Date(Date.UTC(2015, 0, 2));
  let price = 40;
  for (let i = 0; i < bars; i++) {
    while (day.getUTCDay() === 0 || day.getUTCDay() === 6) day.setUTCDate(day.getUTCDate() + 1);
    dates[i] = day.getUTCFullYear() * 10000 + (day.getUTCMonth() + 1) * 100 + day.getUTCDate();
    price *= 1 + 0.0004 + 0.018 * (random() - 0.5) * 2;
    close[i] = Math.round(price * 100) / 100;
    high[i] = Math.round(close[i] * (1 + 0.01 * random()) * 100) / 100;
    low[i] = Math.round(close[i] * (1 - 0.01 * random()) * 100) / 100;
    volume[i] = Math.round(1e6 * (0.5 + random()));
    day.setUTCDate(day.getUTCDate() + 1);
  }
  return { dates, high, low, close, volume };
}

const s = generateSeries(2520, 7);
const record = computeSymbol(s.dates, s.high, s.low, s.close, s.volume, defaultParams());

console.log(version());
console.log(`bars ${s.dates[0]} .. ${s.dates[s.dates.length - 1]}`);
console.log(`raw record: [${Array.from(record, (x) => +x.toPrecision(6)).join(', ')}]`);
// Traded value is in currency here (avgValue); the raw slot 7 is in units of 10,000,000.
for (const [name, value] of Object.entries(decodeRecord(record))) console.log(`  ${name.padEnd(16)} ${value}`);
