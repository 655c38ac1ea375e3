'use strict';
// Inputs on which a sanitizer or a fuzz target once caught the module, kept
// as regression cases. Each case is computed twice:
//   - in a child process with this process's setup, compared with the
//     JavaScript model (under scripts/reliability/sanitize.sh that child runs
//     the sanitizer build too, and a sanitizer abort fails the test instead
//     of taking the test process down);
//   - in a child process against the sanitizer build (build/Asan), when it
//     has been built, which must exit without any sanitizer report.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { skipReason, runSanitized, sanitizerLines } = require('../support/sanitizer-build');
const { INT32_MIN } = require('../support/helpers');

const CHILD = path.join(__dirname, '..', 'support', 'sanitizer-regressions-child.js');

// name: the case; params: the parameter vector it runs with; todo (while a
// fault is open): why it still fails under the sanitizers.
const CASES = [
  {
    // Found by fuzz_record and by the argument fuzzer under UBSan: the single
    // pass set up its RSI state with rsiPeriod - 1 in 32-bit arithmetic,
    // which overflowed for the most negative period (indicators/rsi.h, rsiStart).
    name: 'rsi-period-most-negative',
    params: [253, 63, 253, 50, 50, 150, 200, INT32_MIN, 14],
  },
];

function check(child, name) {
  assert.equal(child.error, undefined);
  assert.deepEqual(sanitizerLines(child.stderr), [], `${name}:\n${child.stderr}`);
  assert.equal(child.signal, null, `${name}: child ended by a signal\n${child.stderr}`);
  assert.equal(child.status, 0, `${name}: child exit status\n${child.stderr}`);
  const out = JSON.parse(child.stdout.trim());
  assert.deepEqual(out.differences, [], `${name}: record differs from the model`);
}

for (const c of CASES) {
  const args = [JSON.stringify(c.params)];

  test(`${c.name}: the record equals the model`, () => {
    const child = spawnSync(process.execPath, [CHILD, ...args], { encoding: 'utf8' });
    check(child, c.name);
  });

  test(`${c.name}: the sanitizer build computes it without a report`, { skip: skipReason, todo: c.todo }, () => {
    check(runSanitized(CHILD, args), c.name);
  });
}
