'use strict';
// The period-series allocation failure path under AddressSanitizer,
// UndefinedBehaviorSanitizer and LeakSanitizer (build/Asan): the call throws
// the out-of-memory Error, nothing it obtained stays allocated, and the
// process goes on computing records. Two ways to fail:
//   - the fault-injection switch, which refuses every heap growth of the
//     weekly and monthly closes;
//   - the sanitizer's own allocation limit, which lets the first heap blocks
//     through and refuses a later growth, so that the failure path has heap
//     memory to release.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { referenceRecord } = require('../support/reference/record');
const { generate } = require('../support/period-alloc-series');
const { skipReason, runSanitized, sanitizerLines } = require('../support/sanitizer-build');

const skip = skipReason;

function parseChild(child) {
  assert.equal(child.error, undefined);
  assert.deepEqual(sanitizerLines(child.stderr), [], child.stderr);
  assert.equal(child.signal, null, `child ended by a signal; stderr:\n${child.stderr}`);
  assert.equal(child.status, 0, `child exit status (a sanitizer report exits non-zero); stderr:\n${child.stderr}`);
  return JSON.parse(child.stdout.trim());
}

function assertOutOfMemory(result, context) {
  assert.ok(result.error, `${context}: expected the out-of-memory Error, got a record`);
  assert.equal(result.error.isTypeError, false, context);
  // period-alloc-child.js names the class "constructor", oom-partial-child.js "name".
  assert.equal(result.error.name ?? result.error.constructor, 'Error', context);
  assert.match(result.error.message, /out of memory/, context);
}

test('with every period-series growth refused, calls fail cleanly and leak nothing', { skip }, () => {
  const names = ['daily12k', 'daily2000', 'weekly1100', 'monthly600', 'daily12k', 'daily2000', 'weekly1100'];
  const child = runSanitized(path.join(__dirname, '..', 'support', 'period-alloc-child.js'), names, {
    env: { VELMORANT_TEST_FAIL_PERIOD_ALLOC: '1' },
  });
  const results = parseChild(child);
  assert.deepEqual(results.map((r) => r.name), names);
  for (const result of results) {
    if (result.name === 'daily2000') {
      // Fits the inline buffers: no heap, no failure.
      assert.equal(result.error, undefined, JSON.stringify(result.error));
      const s = generate(result.name);
      const expected = referenceRecord(s.dates, s.high, s.low, s.close, s.volume, s.params);
      const record = new Float64Array(new Uint8Array(Buffer.from(result.record, 'hex')).buffer);
      for (let k = 0; k < 16; k++) assert.ok(Object.is(record[k], expected[k]), `daily2000 slot ${k}`);
    } else {
      assertOutOfMemory(result, result.name);
    }
  }
});

test('a growth refused after earlier heap blocks were obtained releases them', { skip }, () => {
  const child = runSanitized(path.join(__dirname, '..', 'support', 'oom-partial-child.js'), [], {
    asanOptions: ['max_allocation_size_mb=1', 'allocator_may_return_null=1'],
  });
  const out = parseChild(child);
  assert.deepEqual(out.before, { record: true, status: 0, same: true });
  assertOutOfMemory(out.large, 'first large call');
  assertOutOfMemory(out.largeAgain, 'second large call');
  assert.deepEqual(out.after, { record: true, status: 0, same: true });
});
