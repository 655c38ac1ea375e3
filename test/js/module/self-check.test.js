'use strict';
// The first-use check of binaries no test here runs: which platforms get it,
// that its expected answers are the JavaScript engine's as they are now, that
// it passes the real module and catches one that is off by a bit in any slot
// or that throws, and that the package entry then answers through the
// JavaScript engine with one notice.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const native = require('../../../lib/native');
const { addonFile } = require('../../../lib/native-file');
const js = require('../../../lib/js-engine');
const { EXPECTED, nativeDisagrees, builtInSeries } = require('../../../lib/self-check');
const { needsCheck } = require('../../../lib/engine');
const { texts, COMMAND } = require('../../../scripts/generate-self-check');
const { PACKAGE_ROOT } = require('../support/helpers');
const { startsNode } = require('../support/platform');

test('only binaries of platforms the tests never run are checked', () => {
  for (const [platform, checked] of [['linux', false], ['win32', false], ['darwin', true], ['freebsd', true]]) {
    assert.equal(needsCheck(platform), checked, platform);
  }
});

test('the expected answers in lib/self-check.js are the JavaScript engine\'s', () => {
  const { current, expected } = texts();
  assert.equal(current, expected, `the constants in lib/self-check.js are stale: run ${COMMAND}`);
  assert.equal(nativeDisagrees(js), null);
});

test('the built-in series is a valid history whose record has every slot set', () => {
  const s = builtInSeries();
  assert.equal(s.dates.length, 320);
  for (let i = 1; i < s.dates.length; i++) {
    assert.ok(s.dates[i] > s.dates[i - 1], `dates rise at ${i}`);
    assert.ok(s.low[i] > 0 && s.low[i] <= s.close[i] && s.close[i] <= s.high[i], `bar ${i}`);
    const day = new Date(Date.UTC(Math.floor(s.dates[i] / 10000), Math.floor(s.dates[i] / 100) % 100 - 1, s.dates[i] % 100));
    assert.equal(day.getUTCDate(), s.dates[i] % 100, `${s.dates[i]} is a date`);
    assert.ok(day.getUTCDay() >= 1 && day.getUTCDay() <= 5, `${s.dates[i]} is a weekday`);
  }
  const record = js.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, Int32Array.from(EXPECTED.PARAMS));
  assert.equal(record[0], 0, 'status OK');
  assert.ok(record.every(Number.isFinite), 'every slot is a number');
});

test('the check passes the module and refuses one that differs in one bit or throws', () => {
  assert.equal(nativeDisagrees(native), null);
  const off = (slot) => ({
    computeSymbol: (...args) => {
      const record = native.computeSymbol(...args);
      const bits = new BigUint64Array(record.buffer, record.byteOffset, record.length);
      bits[slot] ^= 1n;
      return record;
    },
    emaLast: native.emaLast,
  });
  for (const slot of [0, 3, 12, 15]) assert.match(nativeDisagrees(off(slot)), /differs from the JavaScript engine/);
  const offEma = { computeSymbol: native.computeSymbol, emaLast: (...args) => native.emaLast(...args) * (1 + Number.EPSILON) };
  assert.match(nativeDisagrees(offEma), /differs from the JavaScript engine/);
  const throwing = { computeSymbol: () => { throw new Error('boom'); }, emaLast: native.emaLast };
  assert.match(nativeDisagrees(throwing), /failed on the built-in check series: boom/);
});

// Loads the package entry in a child that takes itself for a darwin process,
// with the check's expected answers changed in one bit of slot `flip` (none
// when null). The child's lib/native.js is the module
// this process tests (VELMORANT_BUILD would skip the check).
function entryAsDarwin(flip) {
  const lib = path.join(PACKAGE_ROOT, 'lib');
  const script = `
    Object.defineProperty(process, 'platform', { value: 'darwin' });
    const Module = require('node:module');
    const path = require('node:path');
    function replace(file, exports) {
      const m = new Module(file);
      m.filename = file;
      m.loaded = true;
      m.exports = exports;
      require.cache[file] = m;
    }
    const lib = ${JSON.stringify(lib)};
    replace(path.join(lib, 'native.js'), require(${JSON.stringify(addonFile())}));
    const selfCheck = require(path.join(lib, 'self-check.js'));
    const flip = ${JSON.stringify(flip)};
    if (flip !== null) {
      const bits = [...selfCheck.EXPECTED.BITS];
      bits[2 * flip] ^= 1;
      const expected = { ...selfCheck.EXPECTED, BITS: bits };
      replace(path.join(lib, 'self-check.js'), { ...selfCheck, nativeDisagrees: (native) => selfCheck.nativeDisagrees(native, expected) });
    }
    const v = require(path.dirname(lib));
    const { nativeError } = require(path.join(lib, 'engine.js'));
    console.log(JSON.stringify({ engine: v.engine, nativeError: nativeError && nativeError.message }));`;
  const env = { ...process.env };
  delete env.VELMORANT_ENGINE;
  delete env.VELMORANT_BUILD;
  const r = spawnSync(process.execPath, ['-e', script], { env, encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  return { ...JSON.parse(r.stdout), stderr: r.stderr };
}

test('where the check runs, the package answers natively when it passes and through the JavaScript engine, with one notice, when it fails', {
  skip: startsNode('it starts a Node.js of its own for each case'),
}, () => {
  assert.deepEqual(entryAsDarwin(null), { engine: 'native', nativeError: null, stderr: '' });
  for (const slot of [7, 16]) {
    const failed = entryAsDarwin(slot);
    assert.equal(failed.engine, 'js');
    assert.match(failed.nativeError, /native module for darwin-\S+ was not used: its record of the built-in check series differs/);
    const lines = failed.stderr.trimEnd().split('\n');
    assert.equal(lines.length, 1, failed.stderr);
    assert.match(lines[0], /^velmorant: the native module for darwin-\S+ was not used: .*; using the JavaScript engine \(same results, more slowly\)\. Please report this\.$/);
  }
});
