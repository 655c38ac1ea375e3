'use strict';
// The native module's first-use check on platforms whose binary this
// package's own tests never run (the darwin binaries are cross-built and
// checked for their structure only). Before the module answers, it computes
// the record and emaLast of a short built-in series and the JavaScript
// engine computes the same; any difference in any bit, or an error, means
// the JavaScript engine answers instead.

const { PARAM_NAMES, DEFAULT_PARAMS } = require('./layout');

// Platforms where the shipped binary runs in the package's tests.
const TESTED_PLATFORMS = ['linux', 'win32'];
const BARS = 400;

// 400 weekdays from Monday 2 January 2017 on, with closes that rise, fall
// and swing (a few weeks and months of each), highs and lows around them,
// all in cents, and volumes that vary: every indicator of the record moves.
function builtInSeries() {
  const dates = new Int32Array(BARS);
  const high = new Float64Array(BARS);
  const low = new Float64Array(BARS);
  const close = new Float64Array(BARS);
  const volume = new Float64Array(BARS);
  let day = Date.UTC(2017, 0, 2);
  for (let i = 0; i < BARS; i++) {
    while ([0, 6].includes(new Date(day).getUTCDay())) day += 86400000;
    const d = new Date(day);
    dates[i] = d.getUTCFullYear() * 10000 + (d.getUTCMonth() + 1) * 100 + d.getUTCDate();
    day += 86400000;
    close[i] = Math.round((50 + i * 0.07 + 6 * Math.sin(i / 9) + 2 * Math.cos(i / 2.3)) * 100) / 100;
    high[i] = Math.round((close[i] + 0.4 + (i % 7) * 0.11) * 100) / 100;
    low[i] = Math.round((close[i] - 0.35 - (i % 5) * 0.09) * 100) / 100;
    volume[i] = 1e6 + ((i * 7919) % 1000) * 1000;
  }
  return { dates, high, low, close, volume };
}

function bytes(typed) {
  return Buffer.from(typed.buffer, typed.byteOffset, typed.byteLength);
}

function answers(engine, s, params) {
  const record = engine.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, params);
  return Buffer.concat([bytes(record), bytes(Float64Array.of(engine.emaLast(s.close, 20)))]);
}

// Whether the native module needs the check on this platform.
function needsCheck(platform = process.platform) {
  return !TESTED_PLATFORMS.includes(platform);
}

// Null when `native` gives the JavaScript engine's answers bit for bit,
// otherwise why not.
function nativeDisagrees(native, js) {
  const s = builtInSeries();
  const params = Int32Array.from(PARAM_NAMES, (name) => DEFAULT_PARAMS[name]);
  try {
    return answers(native, s, params).equals(answers(js, s, params)) ? null
      : 'its record of the built-in check series differs from the JavaScript engine\'s';
  } catch (err) {
    return `it failed on the built-in check series: ${err && err.message}`;
  }
}

module.exports = { TESTED_PLATFORMS, needsCheck, nativeDisagrees, builtInSeries };
