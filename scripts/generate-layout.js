#!/usr/bin/env node
'use strict';
// Writes the parameter and record layout into the files that cannot read
// lib/record-layout.json themselves: the C++ headers addon/symbol_record.h
// (parameter indexes, record slots, status codes, fewest bars) and
// indicators/constants.h (the kernels' fixed constants), and the layout
// blocks of index.d.ts. Every value comes from lib/layout.js, which reads
// the JSON file and derives the rest.
//
//   node scripts/generate-layout.js          rewrite the files
//   node scripts/generate-layout.js --check  rewrite nothing; exit 1 and name
//                                            the files that are out of date
//
// test/js/engine/layout-agreement.test.js runs the generator in memory and fails
// when a checked-in file differs from what it writes.

const fs = require('fs');
const path = require('path');
const layout = require('../lib/layout');

const ROOT = path.resolve(__dirname, '..');
const COMMAND = 'node scripts/generate-layout.js';
const SOURCE = 'lib/record-layout.json';

// lookbackBars -> LOOKBACK_BARS, emaPeriodA -> EMA_PERIOD_A.
const snake = (name) => name.replace(/([a-z0-9])([A-Z])/g, '$1_$2').toUpperCase();

function int32Literal(name, value) {
  if (!Number.isInteger(value) || value < -2147483648 || value > 2147483647) {
    throw new Error(`${name} is ${value}, not a 32-bit integer`);
  }
  return String(value);
}

// The shortest text that reads back as the same double, with a decimal point
// or an exponent so that C++ reads a double: 10000000 -> 10000000.0,
// -1e300 -> -1e300.
function doubleLiteral(name, value) {
  if (!Number.isFinite(value)) throw new Error(`${name} is ${value}, not a finite number`);
  const text = String(value).replace('e+', 'e');
  return /[.e]/.test(text) ? text : `${text}.0`;
}

// `comment` lines, `// ` before each.
const cppComment = (lines) => lines.map((line) => `// ${line}`);

function cppHeader(purpose, body) {
  return [
    `// Generated from ${SOURCE} by \`${COMMAND}\`;`,
    '// change that file and run the command rather than editing this one.',
    '//',
    ...cppComment(purpose),
    '#pragma once',
    '',
    '#include <cstdint>',
    '',
    'namespace velmorant {',
    '',
    ...body,
    '}  // namespace velmorant',
    '',
  ].join('\n');
}

// `enum Name : int { A = 0, ... COUNT = n, };` with the JavaScript name of
// each entry in a comment, the comments aligned.
function cppEnum(typeName, prefix, names, countName) {
  const entries = names.map((name, i) => [`  ${prefix}${snake(name)} = ${i},`, name]);
  const width = Math.max(...entries.map(([code]) => code.length));
  return [
    `enum ${typeName} : int {`,
    ...entries.map(([code, name]) => `${code.padEnd(width)}  // ${name}`),
    `  ${countName} = ${names.length},`,
    '};',
  ];
}

function cppConstant(comment, type, name) {
  const value = type === 'double' ? doubleLiteral(name, layout[name]) : int32Literal(name, layout[name]);
  return [...cppComment(comment), `inline constexpr ${type} ${name} = ${value};`];
}

function symbolRecordHeader() {
  return cppHeader([
    'Layouts exchanged with JavaScript: the Int32Array parameter vector given to',
    `computeSymbol and the ${layout.RECORD_SLOTS}-slot Float64Array record it returns, the status`,
    'codes and the fewest bars the record\'s rules need. Free of Node-API: the',
    'core, the tests and the fuzzers use it as well as the module\'s entries.',
  ], [
    '// Parameter vector: at least PARAM_COUNT elements; later ones are ignored.',
    ...cppEnum('ParamIndex', 'PARAM_', layout.PARAM_NAMES, 'PARAM_COUNT'),
    '',
    '// The parameter vector defaultParams() gives on the JavaScript side;',
    '// computeSymbol itself has no defaults. The benchmarks and fuzzers use it.',
    `inline constexpr std::int32_t DEFAULT_PARAMS[PARAM_COUNT] = {${
      layout.PARAM_NAMES.map((name) => int32Literal(name, layout.DEFAULT_PARAMS[name])).join(', ')}};`,
    '',
    '// Record slots.',
    ...cppEnum('RecordSlot', 'SLOT_', layout.SLOT_NAMES, 'RECORD_SLOTS'),
    '',
    '// Status codes, held in SLOT_STATUS.',
    ...layout.STATUS_NAMES.map((name) => `inline constexpr double STATUS_${name} = ${layout.STATUS[name]};`),
    '',
    ...cppConstant([
      'Fewest bars for which the momentum score at the last bar exists: the bar',
      'MOMENTUM_REACH bars before it must exist.',
    ], 'std::int32_t', 'MIN_HISTORY_BARS'),
    ...cppConstant(['Fewest bars for the score MOMENTUM_HORIZON bars before the last one.'],
      'std::int32_t', 'MIN_PRIOR_BARS'),
    '',
  ]);
}

function kernelConstantsHeader() {
  return cppHeader([
    'The kernels\' fixed constants, which the JavaScript engine shares.',
  ], [
    ...cppConstant([
      'One quarter of trading days: the shortest momentum horizon, the step',
      'between horizons, and how far before the last bar the prior score is',
      'taken.',
    ], 'std::int32_t', 'MOMENTUM_HORIZON'),
    ...cppConstant(['The longest horizon: the oldest bar the score at bar k reads is',
      'k - MOMENTUM_REACH.'], 'std::int32_t', 'MOMENTUM_REACH'),
    ...cppConstant(['The mean traded value is reported in units of this many of the price',
      'currency.'], 'double', 'DOLLAR_VOLUME_SCALE'),
    ...cppConstant(['Starting value of the running maximum of the highest high.'], 'double', 'HIGH_FLOOR'),
    '',
  ]);
}

// ---- index.d.ts: two blocks between marker lines ----

const blockStart = (name) => `// ---- ${name}: generated by \`${COMMAND}\` from ${SOURCE} ----`;
const blockEnd = (name) => `// ---- end of ${name} ----`;

const quoted = (name) => `'${name}'`;
const union = (typeName, doc, names) => [
  `/** ${doc} */`,
  `export type ${typeName} =`,
  ...names.map((name, i) => `  | ${quoted(name)}${i === names.length - 1 ? ';' : ''}`),
];
// A JSDoc comment holding `text`, wrapped before 80 columns.
function docComment(text) {
  const lines = [];
  for (const word of text.split(' ')) {
    const last = lines.length - 1;
    if (last >= 0 && lines[last].length + 1 + word.length <= 76) lines[last] += ` ${word}`;
    else lines.push(word);
  }
  return ['/**', ...lines.map((line) => ` * ${line}`), ' */'];
}
const literalTable = (table) => Object.entries(table).map(([name, value]) => `  ${name}: ${value};`);

function typesBlock() {
  return [
    ...union('ParamName', 'Names of the parameter-vector entries, in index order.', layout.PARAM_NAMES),
    '',
    ...union('SlotName', `Names of the ${layout.RECORD_SLOTS} record slots, in slot order.`, layout.SLOT_NAMES),
    '',
    `/** Status codes held in record slot ${layout.SLOT.status}. */`,
    `export type StatusCode = ${layout.STATUS_NAMES.map((name) => layout.STATUS[name]).join(' | ')};`,
    `export type StatusName = ${layout.STATUS_NAMES.map(quoted).join(' | ')};`,
    '',
    `/** A parameter vector: an Int32Array of at least ${layout.PARAM_COUNT} entries (see PARAM). */`,
    'export type Params = Int32Array;',
    '',
    `/** The raw record returned by computeSymbol: ${layout.RECORD_SLOTS} doubles (see SLOT). */`,
    'export type SymbolRecord = Float64Array;',
  ];
}

function constantsBlock() {
  const defaults = layout.PARAM_NAMES.map((name) => `${name} ${layout.DEFAULT_PARAMS[name]}`).join(', ');
  return [
    '/** Parameter-vector index of each named parameter. */',
    'export const PARAM: Readonly<{',
    ...literalTable(layout.PARAM),
    '}>;',
    '',
    '/** Record slot of each named value. */',
    'export const SLOT: Readonly<{',
    ...literalTable(layout.SLOT),
    '}>;',
    '',
    `export const STATUS: Readonly<{ ${Object.entries(layout.STATUS).map(([k, v]) => `${k}: ${v}`).join('; ')} }>;`,
    ...layout.STATUS_NAMES.map((name) => `export const STATUS_${name}: ${layout.STATUS[name]};`),
    '',
    'export const PARAM_NAMES: readonly ParamName[];',
    'export const SLOT_NAMES: readonly SlotName[];',
    '/** Status names indexed by status code. */',
    'export const STATUS_NAMES: readonly StatusName[];',
    ...docComment(`The defaults used by defaultParams: ${defaults}.`),
    'export const DEFAULT_PARAMS: Readonly<Record<ParamName, number>>;',
    '/** Fewest bars for which a record can have status OK, whatever lookbackBars says. */',
    `export const MIN_HISTORY_BARS: ${layout.MIN_HISTORY_BARS};`,
    `/** The raw record's slot ${layout.SLOT.avgDollarVolume} (avgDollarVolume) is in units of this many of the price currency. */`,
    `export const DOLLAR_VOLUME_SCALE: ${layout.DOLLAR_VOLUME_SCALE};`,
  ];
}

// `text` with the lines between the block's marker lines replaced by `body`.
function replaceBlock(text, file, name, body) {
  const start = blockStart(name);
  const end = blockEnd(name);
  const from = text.indexOf(`${start}\n`);
  const to = text.indexOf(`${end}\n`);
  if (from < 0 || to < from || text.indexOf(`${start}\n`, from + 1) >= 0) {
    throw new Error(`${file} must hold the line "${start}" once, followed by "${end}"`);
  }
  return `${text.slice(0, from)}${start}\n${body.join('\n')}\n${text.slice(to)}`;
}

function typeDeclarations(text) {
  const file = 'index.d.ts';
  return replaceBlock(replaceBlock(text, file, 'layout types', typesBlock()), file, 'layout constants', constantsBlock());
}

// Every generated file, by path from the package root, with the text the
// generator gives it. `read(file)` returns a file's current text (index.d.ts
// keeps what lies outside its blocks).
function generatedFiles(read = (file) => fs.readFileSync(path.join(ROOT, file), 'utf8')) {
  return new Map([
    ['addon/symbol_record.h', symbolRecordHeader()],
    ['indicators/constants.h', kernelConstantsHeader()],
    ['index.d.ts', typeDeclarations(read('index.d.ts'))],
  ]);
}

function main(args) {
  const check = args.includes('--check');
  const stale = [];
  for (const [file, text] of generatedFiles()) {
    const full = path.join(ROOT, file);
    const current = fs.existsSync(full) ? fs.readFileSync(full, 'utf8') : null;
    if (current === text) continue;
    stale.push(file);
    if (!check) fs.writeFileSync(full, text);
  }
  if (check && stale.length > 0) {
    console.error(`velmorant: out of date with ${SOURCE}: ${stale.join(', ')}; run "${COMMAND}"`);
    process.exit(1);
  }
  if (!check) console.log(stale.length > 0 ? `wrote ${stale.join(', ')}` : 'every generated file is up to date');
}

if (require.main === module) main(process.argv.slice(2));

module.exports = { generatedFiles, COMMAND, SOURCE };
