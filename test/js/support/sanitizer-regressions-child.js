'use strict';
// Run by sanitizer-regressions.test.js: computes the records of a few bar
// series (ordinary, long enough for the heap path, with odd prices) with the
// parameter vector given as JSON on the command line, compares them with
// the JavaScript model, and prints the differences as one JSON line.

const native = require('../../../lib/native');
const { referenceRecord } = require('./reference/record');
const { randomWalkSeries } = require('./helpers');

const params = Int32Array.from(JSON.parse(process.argv[2]));
const series = [randomWalkSeries(300, 1), randomWalkSeries(1500, 2), randomWalkSeries(5000, 3)];
series[1].close[700] = NaN;
series[1].high[900] = Infinity;

const differences = [];
series.forEach((s, index) => {
  const record = native.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, params);
  const expected = referenceRecord(s.dates, s.high, s.low, s.close, s.volume, params);
  for (let k = 0; k < 16; k++) {
    if (!Object.is(record[k], expected[k])) differences.push(`series ${index} slot ${k}: ${record[k]} vs ${expected[k]}`);
  }
});
process.stdout.write(`${JSON.stringify({ differences })}\n`);
