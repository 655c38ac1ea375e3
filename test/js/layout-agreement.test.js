'use strict';
// The parameter and record layout is written once for JavaScript, in
// lib/layout.js. These tests compare that copy with every other place that
// states it: the C++ headers (addon/, indicators/, calendar/), the tables of
// the API reference (docs/api.md) and the TypeScript declarations.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const layout = require('../../lib/layout');
const { readCppConstants, evaluate } = require('./cpp-constants');
const { PACKAGE_ROOT } = require('./helpers');

// lookbackBars -> LOOKBACK_BARS, emaPeriodA -> EMA_PERIOD_A.
const snake = (name) => name.replace(/([a-z0-9])([A-Z])/g, '$1_$2').toUpperCase();

// The fixed constants the JavaScript side shares with the C++ side, by the
// name both use.
const SHARED_CONSTANTS = [
  'STATUS_OK', 'STATUS_SHORT_HISTORY', 'STATUS_BAD_PRICE', 'MIN_HISTORY_BARS', 'MIN_PRIOR_BARS',
  'MOMENTUM_HORIZON', 'MOMENTUM_REACH', 'DOLLAR_VOLUME_SCALE', 'HIGH_FLOOR',
];

test('the C++ headers give every parameter, slot and constant the value of lib/layout.js', () => {
  const cpp = readCppConstants(PACKAGE_ROOT);
  const problems = [];
  const expect = (name, value) => {
    let actual;
    try {
      actual = cpp.value(name);
    } catch (err) {
      problems.push(err.message);
      return;
    }
    if (!Object.is(actual, value)) problems.push(`${name} is ${actual} in ${cpp.fileOf(name)}, ${value} in lib/layout.js`);
  };
  layout.PARAM_NAMES.forEach((name, i) => expect(`PARAM_${snake(name)}`, i));
  expect('PARAM_COUNT', layout.PARAM_COUNT);
  layout.SLOT_NAMES.forEach((name, i) => expect(`SLOT_${snake(name)}`, i));
  expect('RECORD_SLOTS', layout.RECORD_SLOTS);
  for (const name of SHARED_CONSTANTS) expect(name, layout[name]);
  assert.deepEqual(problems, []);
});

test('the header reader evaluates the forms constants are written in', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-layout-'));
  try {
    fs.mkdirSync(path.join(dir, 'addon'));
    fs.mkdirSync(path.join(dir, 'indicators'));
    fs.writeFileSync(path.join(dir, 'indicators', 'horizons.h'), [
      '// horizons',
      'inline constexpr std::int32_t MOMENTUM_HORIZON = 63;',
      'inline constexpr std::int32_t MOMENTUM_REACH = 4 * MOMENTUM_HORIZON;  // k - 252',
      "inline constexpr double DOLLAR_VOLUME_SCALE = 10'000'000.0;",
      'constexpr double HIGH_FLOOR{-1e300};',
    ].join('\n'));
    fs.writeFileSync(path.join(dir, 'addon', 'record.h'), [
      '/* record */ enum class Slot : int { SLOT_A, SLOT_B = 5, SLOT_C, RECORD_SLOTS };',
      'inline constexpr std::int32_t MIN_HISTORY_BARS = velmorant::MOMENTUM_REACH + 1;',
      'static constexpr auto MIN_PRIOR_BARS = static_cast<std::int32_t>(MIN_HISTORY_BARS + MOMENTUM_HORIZON);',
      'inline constexpr std::int32_t HALF = std::int32_t{253} / 2;',
    ].join('\n'));
    const cpp = readCppConstants(dir);
    const cases = [
      ['MOMENTUM_REACH', 252], ['MIN_HISTORY_BARS', 253], ['MIN_PRIOR_BARS', 316], ['DOLLAR_VOLUME_SCALE', 1e7],
      ['HIGH_FLOOR', -1e300], ['SLOT_A', 0], ['SLOT_B', 5], ['SLOT_C', 6], ['RECORD_SLOTS', 7], ['HALF', 126],
    ];
    for (const [name, value] of cases) assert.equal(cpp.value(name), value, name);
    assert.equal(cpp.fileOf('MIN_PRIOR_BARS'), path.join('addon', 'record.h'));
    assert.throws(() => cpp.value('NOT_THERE'), /no header .* defines NOT_THERE/);
    assert.throws(() => evaluate('sizeof(double)', () => ({ value: 0, whole: true })), /cannot evaluate/);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// Rows of the first Markdown table after `heading`, as arrays of cell texts
// with backticks removed.
function markdownTable(doc, heading) {
  const start = doc.indexOf(`\n${heading}\n`);
  assert.ok(start >= 0, `docs/api.md has a "${heading}" section`);
  const lines = doc.slice(start).split('\n');
  const first = lines.findIndex((line) => line.startsWith('|'));
  const rows = [];
  for (let i = first + 2; i < lines.length && lines[i].startsWith('|'); i++) {
    rows.push(lines[i].split('|').slice(1, -1).map((cell) => cell.trim().replace(/`/g, '')));
  }
  return rows;
}

test("the API reference's parameter, record and status tables match lib/layout.js", () => {
  const doc = fs.readFileSync(path.join(PACKAGE_ROOT, 'docs', 'api.md'), 'utf8');
  const params = markdownTable(doc, '### Parameter vector');
  assert.deepEqual(params.map((row) => [Number(row[0]), row[1], Number(row[3])]),
    layout.PARAM_NAMES.map((name, i) => [i, name, layout.DEFAULT_PARAMS[name]]));
  const slots = markdownTable(doc, '### Record');
  assert.deepEqual(slots.map((row) => [Number(row[0]), row[1]]), layout.SLOT_NAMES.map((name, i) => [i, name]));
  const statuses = markdownTable(doc, '### Status codes');
  assert.deepEqual(statuses.map((row) => [Number(row[0]), row[1]]),
    layout.STATUS_NAMES.map((name, code) => [code, `STATUS_${name}`]));
});

test('index.d.ts declares the names, indexes and constants of lib/layout.js', () => {
  const dts = fs.readFileSync(path.join(PACKAGE_ROOT, 'index.d.ts'), 'utf8');
  const union = (typeName) => {
    const m = new RegExp(`export type ${typeName} =([^;]+);`).exec(dts);
    assert.ok(m, `index.d.ts declares ${typeName}`);
    return [...m[1].matchAll(/'([^']+)'/g)].map((x) => x[1]);
  };
  const literalTable = (constName) => {
    const m = new RegExp(`export const ${constName}: Readonly<\\{([^}]+)\\}>`).exec(dts);
    assert.ok(m, `index.d.ts declares ${constName}`);
    return Object.fromEntries([...m[1].matchAll(/(\w+): (\d+);?/g)].map((x) => [x[1], Number(x[2])]));
  };
  const constant = (name) => {
    const m = new RegExp(`export const ${name}: (-?[\\d.e+]+);`).exec(dts);
    assert.ok(m, `index.d.ts declares ${name} as a literal`);
    return Number(m[1]);
  };
  assert.deepEqual(union('ParamName'), [...layout.PARAM_NAMES]);
  assert.deepEqual(union('SlotName'), [...layout.SLOT_NAMES]);
  assert.deepEqual(union('StatusName'), [...layout.STATUS_NAMES]);
  assert.deepEqual(literalTable('PARAM'), { ...layout.PARAM });
  assert.deepEqual(literalTable('SLOT'), { ...layout.SLOT });
  assert.deepEqual(literalTable('STATUS'), { ...layout.STATUS });
  for (const name of ['STATUS_OK', 'STATUS_SHORT_HISTORY', 'STATUS_BAD_PRICE', 'MIN_HISTORY_BARS', 'DOLLAR_VOLUME_SCALE']) {
    assert.equal(constant(name), layout[name], name);
  }
  const codes = /export type StatusCode = ([^;]+);/.exec(dts);
  assert.deepEqual(codes[1].split('|').map((x) => Number(x.trim())), [layout.STATUS_OK, layout.STATUS_SHORT_HISTORY, layout.STATUS_BAD_PRICE]);
  const defaults = /defaults \(([\d, ]+)\)/.exec(dts);
  assert.ok(defaults, 'defaultParams documents the defaults');
  assert.deepEqual(defaults[1].split(',').map(Number), layout.PARAM_NAMES.map((name) => layout.DEFAULT_PARAMS[name]));
});

test('the package API and the reference model take the layout from lib/layout.js', () => {
  const api = require('../../lib/api');
  const reference = require('./reference/record');
  for (const name of ['PARAM', 'SLOT', 'PARAM_NAMES', 'SLOT_NAMES', 'STATUS_NAMES', 'DEFAULT_PARAMS']) {
    if (name in api) assert.equal(api[name], layout[name], `api.${name}`);
  }
  assert.equal(reference.SLOT, layout.SLOT);
  assert.equal(reference.PARAM, layout.PARAM);
});
