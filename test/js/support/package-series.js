'use strict';
// The series on which an installed package's records are compared with the
// source build's, and their results in a form that crosses processes bit
// for bit.

const { randomWalkSeries, params } = require('./helpers');

// Around the history gate, the 316-bar prior window, and long histories.
const PROBE_SERIES = [
  { count: 0, seed: 1 },
  { count: 252, seed: 2 },
  { count: 253, seed: 3 },
  { count: 316, seed: 4 },
  { count: 900, seed: 5, params: { rsiPeriod: 5, adxPeriod: 30 } },
  { count: 2600, seed: 6 },
  { count: 5000, seed: 7, params: { emaPeriodA: 10, volumeWindow: 1 } },
];

function hex(typed) {
  return Buffer.from(typed.buffer, typed.byteOffset, typed.byteLength).toString('hex');
}

function probeResults(engine, list) {
  return list.map((probe) => {
    const s = randomWalkSeries(probe.count, probe.seed);
    const record = engine.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, params(probe.params));
    return { record: hex(record), ema: hex(Float64Array.of(engine.emaLast(s.close, 20))) };
  });
}

module.exports = { PROBE_SERIES, probeResults };
