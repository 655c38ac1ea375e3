'use strict';
// When memory for the weekly and monthly closes cannot be obtained,
// computeSymbol throws an Error that names the cause and the process goes
// on working. Uses the fault-injection build (build/Check), whose series
// refuse every heap growth while VELMORANT_TEST_FAIL_PERIOD_ALLOC is set;
// each scenario runs in a child process so that the switch stays there.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { referenceRecord, SLOT } = require('../support/reference/record');
const { generate } = require('../support/period-alloc-series');
const { PACKAGE_ROOT } = require('../support/helpers');
const { posixOnly } = require('../support/platform');

const CHECK_MODULE = path.join(PACKAGE_ROOT, 'build', 'Check', 'velmorant.node');
const skip = posixOnly('the fault-injection build in build/Check is a Linux module') || (fs.existsSync(CHECK_MODULE)
  ? false
  : `the fault-injection build is missing (${CHECK_MODULE}); build it with "node scripts/build.js check"`);

function runChild(names, failAllocations) {
  const env = { ...process.env, VELMORANT_BUILD: 'Check' };
  delete env.VELMORANT_TEST_FAIL_PERIOD_ALLOC;
  if (failAllocations) env.VELMORANT_TEST_FAIL_PERIOD_ALLOC = '1';
  const child = spawnSync(process.execPath, [path.join(__dirname, '..', 'support', 'period-alloc-child.js'), ...names], {
    env,
    encoding: 'utf8',
  });
  assert.equal(child.error, undefined);
  assert.equal(child.signal, null, `child ended by a signal; stderr:\n${child.stderr}`);
  assert.equal(child.status, 0, `child exit status; stderr:\n${child.stderr}`);
  const results = JSON.parse(child.stdout.trim());
  assert.deepEqual(results.map((r) => r.name), names);
  return results;
}

function recordFromHex(hex) {
  const bytes = Buffer.from(hex, 'hex');
  const record = new Float64Array(16);
  new Uint8Array(record.buffer).set(bytes);
  return record;
}

function expectedRecord(name) {
  const s = generate(name);
  return referenceRecord(s.dates, s.high, s.low, s.close, s.volume, s.params);
}

function assertMatchesReference(result) {
  assert.equal(result.error, undefined, `${result.name}: ${JSON.stringify(result.error)}`);
  const record = recordFromHex(result.record);
  const expected = expectedRecord(result.name);
  for (let k = 0; k < 16; k++) {
    assert.ok(Object.is(record[k], expected[k]), `${result.name} slot ${k}: ${record[k]} vs ${expected[k]}`);
  }
  assert.equal(record[SLOT.status], 0);
}

function assertOutOfMemory(result) {
  assert.ok(result.error, `${result.name} should fail, got a record`);
  assert.equal(result.error.isError, true, result.name);
  assert.equal(result.error.isTypeError, false, `${result.name}: not a TypeError`);
  assert.equal(result.error.constructor, 'Error', result.name);
  assert.match(result.error.message, /out of memory/, result.name);
}

test('the fault-injection build computes every series normally while allocations succeed', { skip }, () => {
  const names = ['daily12k', 'weekly1100', 'monthly600', 'daily2000'];
  for (const result of runChild(names, false)) assertMatchesReference(result);
});

test('failed growth of the period closes throws an Error and the next call still works', { skip }, () => {
  const names = ['daily12k', 'daily2000', 'weekly1100', 'monthly600', 'daily12k', 'daily2000'];
  const results = runChild(names, true);
  assertOutOfMemory(results[0]);
  assertMatchesReference(results[1]);
  assertOutOfMemory(results[2]);
  assertOutOfMemory(results[3]);
  assertOutOfMemory(results[4]);
  assertMatchesReference(results[5]);
});
