'use strict';
// `velmorant/screen`: the screener's pieces for programs, from require, from
// import, and in the type declarations.

// The screens' caches go to a temporary folder, not the user's.
require('../support/cache-dir');

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { posixOnly } = require('../support/platform');

const root = path.resolve(__dirname, '..', '..', '..');
const NAMES = [
  'readBarsFile', 'parseBars', 'InputError', 'collectInputs', 'readGroupsFile', 'parseGroups', 'screen', 'BenchmarkError',
  'rsRatings', 'trendChecks', 'fromHighPct',
  'isStale', 'weekdaysBetween', 'normaliseSymbol', 'symbolFromFileName', 'DEFAULT_NEAR_HIGH_PCT', 'DEFAULT_MAX_STALE_WEEKDAYS',
  'FIELD_NAMES', 'computeFields',
];

test('require and import give the same reader, screen, rating and trend filter', async () => {
  const cjs = require('velmorant/screen');
  const esm = await import('velmorant/screen');
  assert.deepEqual(Object.keys(cjs), NAMES);
  for (const name of NAMES) assert.equal(esm[name], cjs[name], name);
  assert.equal(esm.default, cjs);
  assert.equal(cjs.screen, require('../../../lib/screen/screen.js').screen);
  assert.equal(cjs.rsRatings, require('../../../lib/screen/rate/rank.js').rsRatings);
});

test('a screen from the module matches one symbol computed by hand', async () => {
  const { screen, parseBars } = require('velmorant/screen');
  const { computeBars } = require('velmorant');
  const result = await screen({ sample: { symbols: 5, years: 2, seed: 9 }, workers: 1 });
  assert.equal(result.stats.symbols, 5);
  const { sampleCsv, sampleSeries, sampleCalendar, sampleNames } = require('../../../lib/screen/inputs/sample.js');
  const calendar = sampleCalendar({ years: 2 });
  const index = sampleNames(5, 9).indexOf(result.rated[0].symbol);
  const parsed = parseBars(sampleCsv(sampleSeries(9, index, calendar)), { file: 'x.csv' });
  const s = parsed.symbols[0];
  const bars = Array.from(s.dates, (date, i) => ({ date, high: s.high[i], low: s.low[i], close: s.close[i], volume: s.volume[i] }));
  assert.equal(computeBars(bars).momentum, result.rated[0].record.momentum);
});

test('the type declarations of velmorant/screen type-check a usage file (tsc --noEmit)', { skip: posixOnly('the TypeScript compiler npm installed here is a Linux program') }, () => {
  const tsc = path.join(root, 'node_modules', 'typescript', 'bin', 'tsc');
  const project = path.join(root, 'test', 'fixtures', 'types-screen', 'tsconfig.json');
  try {
    execFileSync(process.execPath, [tsc, '--noEmit', '-p', project], { cwd: root, encoding: 'utf8', stdio: 'pipe' });
  } catch (err) {
    assert.fail(`tsc reported errors:\n${err.stdout}${err.stderr}`);
  }
});
