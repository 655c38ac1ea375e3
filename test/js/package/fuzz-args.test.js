'use strict';
// A short, fixed run of the argument fuzzer (test/fuzz/fuzz-args.js) on each
// engine: random and hostile argument lists for computeSymbol, emaLast and
// version, each call checked against the documented errors and the
// JavaScript model. Longer runs: node test/fuzz/fuzz-args.js --seconds 60
// [--engine js].

const test = require('node:test');
const assert = require('node:assert/strict');
const { fuzzArguments } = require('../../fuzz/fuzz-args');
const { ENGINES } = require('../support/helpers');

for (const { name: engine } of ENGINES) {
  for (const seed of [1, 2, 3]) {
    test(`${engine} engine: 1500 fuzzed calls with seed ${seed} all behave`, () => {
      // No time limit: the same calls run on every machine.
      const stats = fuzzArguments({ seed, count: 1500, seconds: Infinity, maxBars: 20000, engine });
      assert.equal(stats.calls, 1500);
      assert.ok(stats.comparedRecords > 500, `records compared: ${stats.comparedRecords}`);
      assert.ok(stats.functions.emaLast > 100 && stats.functions.version > 10);
    });
  }
}
