'use strict';
// Computes and prints one symbol record for a generated ten-year daily
// price series: the raw 16-slot record, then each value by name.

const { computeSymbol, decodeRecord, defaultParams, version } = require('..');

// Ten years of weekday bars from 2015-01-02 on, made up by the package's
// sample generator (the one the screener's built-in universe uses).
const { sampleBars } = require('../lib/screen/inputs/sample');

const s = sampleBars(2520, 7, { start: 20150102 });
const record = computeSymbol(s.dates, s.high, s.low, s.close, s.volume, defaultParams());

console.log(version());
console.log(`bars ${s.dates[0]} .. ${s.dates[s.dates.length - 1]}`);
console.log(`raw record: [${Array.from(record, (x) => +x.toPrecision(6)).join(', ')}]`);
// Traded value is in currency here (avgValue); the raw slot 7 is in units of 10,000,000.
for (const [name, value] of Object.entries(decodeRecord(record))) console.log(`  ${name.padEnd(16)} ${value}`);
