'use strict';
// Filter expressions (--where): which rows of a small fixture each
// expression keeps, the exact message and carets of each kind of error,
// and input made to hurt (prototype names, deep nesting, long chains).

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');

const { compileWhere, WhereError, MAX_DEPTH } = require('../../../lib/screen/rate/where.js');

const field = (type, name) => ({ type, value: (r) => r[name] });
const CATALOGUE = {
  symbol: field('text', 'symbol'),
  rsiDaily: field('number', 'rsiDaily'),
  rsiWeekly: field('number', 'rsiWeekly'),
  rsiMonthly: field('number', 'rsiMonthly'),
  adx: field('number', 'adx'),
  fromHighPct: field('number', 'fromHighPct'),
  relVolume: field('number', 'relVolume'),
  lastDate: field('text', 'lastDate'),
  passes: field('flag', 'passes'),
};

// Four rows: AAA has every value, CCC a NaN RSI and no relative volume,
// DDD no ADX, no trend verdict and no last date.
const ROWS = [
  { symbol: 'AAA', rsiDaily: 65, rsiWeekly: 60, adx: 30, fromHighPct: -5, relVolume: 2.5, passes: true, lastDate: '2024-12-31' },
  { symbol: 'bbb', rsiDaily: 55, rsiWeekly: 60, adx: 20, fromHighPct: -15, relVolume: 1, passes: false, lastDate: '2024-12-30' },
  { symbol: 'Ccc', rsiDaily: NaN, rsiWeekly: 45, adx: 40, fromHighPct: 0, relVolume: null, passes: true, lastDate: '2024-11-29' },
  { symbol: 'DDD', rsiDaily: 70, rsiWeekly: 75, adx: undefined, fromHighPct: -9.5, relVolume: 0, passes: null, lastDate: null },
];

function passing(expression) {
  const where = compileWhere(expression, CATALOGUE);
  return ROWS.filter((r) => where.test(r)).map((r) => r.symbol).join(' ');
}

test('expressions keep the rows they describe', () => {
  const cases = [
    ['rsiDaily > 60 and adx >= 25 and fromHighPct > -10 and relVolume >= 2', 'AAA'],
    ['rsiDaily > 60', 'AAA DDD'],
    ['rsiDaily <= 55', 'bbb'],
    ['rsiDaily == 65', 'AAA'],
    ['rsiDaily != 65', 'bbb DDD'],
    ['adx < 35 or relVolume == 0', 'AAA bbb DDD'],
    ['adx < 35 || relVolume == 0 && passes', 'AAA bbb'],
    ['(adx < 35 || relVolume == 0) && passes', 'AAA'],
    // Precedence: and binds tighter than or, not tighter than and.
    ['passes or adx > 25 and rsiDaily > 60', 'AAA Ccc'],
    ['not passes and rsiDaily > 60', 'DDD'],
    ['not (passes and rsiDaily > 60)', 'bbb Ccc DDD'],
    ['!passes', 'bbb DDD'],
    ['! ! passes', 'AAA Ccc'],
    ['NOT Passes', 'bbb DDD'],
    // Arithmetic: * and / before + and -, left to right, unary minus.
    ['rsiDaily - rsiWeekly > 0', 'AAA'],
    ['rsiDaily - rsiWeekly - 5 == 0', 'AAA'],
    ['rsiDaily - (rsiWeekly - 5) == 10', 'AAA'],
    ['adx / 2 * 4 == 60', 'AAA'],
    ['adx / (2 * 4) == 3.75', 'AAA'],
    ['1 + 2 * 3 == 7', 'AAA bbb Ccc DDD'],
    ['-fromHighPct >= 9.5', 'bbb DDD'],
    ['- -fromHighPct < -9', 'bbb DDD'],
    ['fromHighPct > -1e1', 'AAA Ccc DDD'],
    ['fromHighPct >= -.95e+1', 'AAA Ccc DDD'],
    ['fromHighPct*2==-19', 'DDD'],
    // Functions.
    ['abs(fromHighPct) < 6', 'AAA Ccc'],
    ['min(rsiDaily, rsiWeekly) >= 60', 'AAA DDD'],
    ['max(rsiDaily, rsiWeekly, adx) == 60', 'bbb'],
    ['MAX(adx, 35) > 35', 'Ccc'],
    // Text: compared ignoring case, ordered by code unit after lower-casing.
    ['symbol == "aaa"', 'AAA'],
    ["symbol == 'BBB'", 'bbb'],
    ['symbol != "ccc"', 'AAA bbb DDD'],
    ['symbol < "C"', 'AAA bbb'],
    ['lastDate >= "2024-12-01"', 'AAA bbb'],
    ['"2024-12-30" == lastDate', 'bbb'],
    ['symbol == "it\\"s"', ''],
    // Flags.
    ['passes == true', 'AAA Ccc'],
    ['passes == false', 'bbb'],
    ['passes != true', 'bbb'],
    ['true', 'AAA bbb Ccc DDD'],
    ['false or passes', 'AAA Ccc'],
    ['true == TRUE', 'AAA bbb Ccc DDD'],
    ['(passes) == (adx > 25)', 'AAA bbb Ccc'],
  ];
  for (const [expression, expected] of cases) assert.equal(passing(expression), expected, expression);
});

test('a missing value makes every comparison false; not turns that to true', () => {
  const cases = [
    // Ccc: rsiDaily NaN and relVolume null; DDD: adx undefined, passes null,
    // lastDate null.
    ['rsiDaily > 0', 'AAA bbb DDD'],
    ['rsiDaily != 1000', 'AAA bbb DDD'],
    ['rsiDaily == rsiDaily', 'AAA bbb DDD'],
    ['not (rsiDaily > 0)', 'Ccc'],
    ['not (rsiDaily != 1000)', 'Ccc'],
    ['adx >= 0 or relVolume >= 0', 'AAA bbb Ccc DDD'],
    ['lastDate != "x"', 'AAA bbb Ccc'],
    ['passes != true', 'bbb'],
    ['passes', 'AAA Ccc'],
    ['not passes', 'bbb DDD'],
    // Arithmetic with a missing value, and division by zero, are missing.
    ['rsiDaily + adx > 0', 'AAA bbb'],
    ['-adx < 0', 'AAA bbb Ccc'],
    ['abs(rsiDaily) > 0', 'AAA bbb DDD'],
    ['max(rsiDaily, 0) >= 0', 'AAA bbb DDD'],
    ['adx / relVolume > 0', 'AAA bbb'],
    ['not (adx / relVolume > 0)', 'Ccc DDD'],
    ['adx / (relVolume - 1) < 0', ''],
    ['rsiDaily / 0 != 1', ''],
    ['0 / 0 == 0 / 0', ''],
  ];
  for (const [expression, expected] of cases) assert.equal(passing(expression), expected, expression);
  // Infinity is a value, not a missing one; Infinity - Infinity is missing.
  const wide = compileWhere('relVolume > 1e300', CATALOGUE);
  assert.equal(wide.test({ relVolume: Infinity }), true);
  assert.equal(compileWhere('relVolume - relVolume == 0', CATALOGUE).test({ relVolume: Infinity }), false);
  assert.equal(compileWhere('not (relVolume - relVolume == 0)', CATALOGUE).test({ relVolume: Infinity }), true);
  // A value not of the field's type is missing.
  assert.equal(compileWhere('adx >= 0', CATALOGUE).test({ adx: '5' }), false);
  assert.equal(compileWhere('symbol == "5"', CATALOGUE).test({ symbol: 5 }), false);
  assert.equal(compileWhere('passes', CATALOGUE).test({ passes: 1 }), false);
});

test('the fields an expression reads, named as the catalogue spells them, once each', () => {
  assert.deepEqual(compileWhere('ADX > 1 and RsiDaily > adx or abs(fromhighpct) > 0', CATALOGUE).fields, ['adx', 'rsiDaily', 'fromHighPct']);
  assert.deepEqual(compileWhere('1 < 2', CATALOGUE).fields, []);
  // An alias reads the same field, named by its key.
  const aliased = { rating: { type: 'number', value: (r) => r.rating, aliases: ['rs'] }, adx: CATALOGUE.adx };
  const byAlias = compileWhere('RS >= 80 and rating < 90 and adx > 1', aliased);
  assert.deepEqual(byAlias.fields, ['rating', 'adx']);
  assert.equal(byAlias.test({ rating: 85, adx: 2 }), true);
  assert.equal(byAlias.test({ rating: 95, adx: 2 }), false);
  assert.equal(failureIn('ratting > 1', aliased), 'unknown field "ratting"; did you mean rating?');
  // A name that exists but cannot be filtered on says why, and is never
  // suggested for another.
  const listed = { ...CATALOGUE, warnings: { unusable: 'is a list of texts and cannot be compared' } };
  assert.equal(failureIn('WARNINGS == "x"', listed), 'warnings is a list of texts and cannot be compared');
  assert.equal(failureIn('warning > 1', listed), 'unknown field "warning"');
  const where = compileWhere('adx > 1', new Map([['adx', CATALOGUE.adx]]));
  assert.equal(where.test({ adx: 2 }), true);
  assert.equal(where.expression, 'adx > 1');
});

// The message of an expression that cannot be read against `catalogue`.
function failureIn(expression, catalogue) {
  try {
    compileWhere(expression, catalogue);
  } catch (err) {
    return err.message;
  }
  return assert.fail(`${expression} was read`);
}

// The message and the two caret lines of an expression that cannot be read.
function failure(expression) {
  try {
    compileWhere(expression, CATALOGUE);
  } catch (err) {
    assert.ok(err instanceof WhereError, `${expression}: ${err}`);
    assert.ok(err instanceof Error);
    return `${err.message}\n${err.caretText()}`;
  }
  assert.fail(`${expression} was read`);
}

test('errors name the fault and put carets under it', () => {
  const cases = [
    ['rsi > 60', 'unknown field "rsi"; did you mean rsiDaily?', '^^^'],
    ['rsiDialy > 60', 'unknown field "rsiDialy"; did you mean rsiDaily?', '^^^^^^^^'],
    ['rsiweek > 60', 'unknown field "rsiweek"; did you mean rsiWeekly?', '^^^^^^^'],
    ['adx > 1 and volume > 2', 'unknown field "volume"; did you mean relVolume?', '            ^^^^^^'],
    ['price > 1', 'unknown field "price"', '^^^^^'],
    ['symbol < 5', 'cannot compare text with a number', '^^^^^^^^^^'],
    ['5 == passes', 'cannot compare a number with a flag', '^^^^^^^^^^^'],
    ['passes < true', 'flags compare only with == or !=', '       ^'],
    ['symbol + 1 > 2', '"+" needs numbers, found text', '^^^^^^'],
    ['adx * passes > 2', '"*" needs numbers, found a flag', '      ^^^^^^'],
    ['-symbol == "a"', '"-" needs a number, found text', ' ^^^^^^'],
    ['rsiDaily and adx > 2', 'expected a condition (true or false) on each side of "and", found a number', '^^^^^^^^'],
    ['adx > 2 || (adx + 1)', 'expected a condition (true or false) on each side of "or", found a number', '           ^^^^^^^^^'],
    ['not adx', 'expected a condition (true or false) after "not", found a number', '    ^^^'],
    ['adx', 'the expression is a number, not a condition: compare it, as in rsiDaily > 60', '^^^'],
    ['"AAA"', 'the expression is text, not a condition: compare it, as in rsiDaily > 60', '^^^^^'],
    ['', 'empty expression: write a condition such as rsiDaily > 60', '^'],
    ['   ', 'empty expression: write a condition such as rsiDaily > 60', '^'],
    ['adx >', 'expected a value, found the end', '     ^'],
    ['adx > > 1', 'expected a value, found ">"', '      ^'],
    ['adx > 1 and', 'expected a value, found the end', '           ^'],
    ['adx > and', 'expected a value, found and', '      ^^^'],
    ['adx > 1 adx', 'expected "and", "or" or the end, found adx', '        ^^^'],
    ['(adx > 1', 'expected ")" to close the "(" at column 1, found the end', '        ^'],
    ['(adx > 1 adx', 'expected ")" to close the "(" at column 1, found adx', '         ^^^'],
    ['adx > 1)', '")" without a "(" before it', '       ^'],
    ['adx < 1 < 2', 'comparisons do not chain: write a < b and b < c', '        ^'],
    ['adx = 1', '"=" is not an operator: write == to compare', '    ^'],
    ['adx > 1 & passes', 'write && (or and) to join conditions', '        ^'],
    ['adx > 1 | passes', 'write || (or or) to join conditions', '        ^'],
    ['adx > 1 # note', 'unexpected character "#"', '        ^'],
    ['adx > 1 \u00e9', 'unexpected character U+00E9', '        ^'],
    ['adx > 1.2.3', 'malformed number', '      ^^^^^'],
    ['adx > 5x', 'malformed number', '      ^^'],
    ['adx > 1e', 'malformed number', '      ^^'],
    ['adx > 1e+', 'malformed number', '      ^^^'],
    ['adx > 1e999', 'number out of range', '      ^^^^^'],
    ['symbol == "AAA', 'quoted text not closed: it needs a closing "', '          ^^^^'],
    ["symbol == 'a\\n'", 'in quoted text a backslash comes only before a quote or a backslash', '            ^^'],
    ['abs(adx, 1) > 1', 'abs takes 1 number, given 2', '^^^^^^^^^^^'],
    ['min(adx) > 1', 'min takes 2 or more numbers, given 1', '^^^^^^^^'],
    ['max() > 1', 'max takes 2 or more numbers, given 0', '^^^^^'],
    ['abs(symbol) > 1', 'abs needs numbers, found text', '    ^^^^^^'],
    ['min(adx, 1', 'expected "," or ")" to close the "(" at column 4, found the end', '          ^'],
    ['min(adx, 1 > 1)', 'min needs numbers, found a flag', '         ^^^^^'],
    ['sqrt(adx) > 1', 'unknown function "sqrt"; the functions are abs, min and max', '^^^^'],
    ['adx(1) > 1', 'adx is a field, not a function; the functions are abs, min and max', '^^^'],
  ];
  for (const [expression, message, carets] of cases) {
    assert.equal(failure(expression), `${message}\n${expression}\n${carets}`, expression);
  }
});

test('the caret line: an indent, controls shown as one column, a window of a long expression', () => {
  let err;
  try {
    compileWhere('adx >\n\t1 and\u001b[2J symbol', CATALOGUE);
  } catch (e) {
    err = e;
  }
  assert.equal(err.message, 'unexpected character U+001B');
  assert.equal(err.offset, 12);
  assert.equal(err.length, 1);
  assert.equal(err.caretText('  '), '  adx >  1 and\ufffd[2J symbol\n              ^');

  // Columns count code points: a character outside the BMP is one.
  assert.equal(failure('symbol == "\u{1F600}" or x > 1'), 'unknown field "x"\nsymbol == "\u{1F600}" or x > 1\n                 ^');

  // A long expression shows the stretch around its fault, cut with "...".
  const long = `${'adx > 1 and '.repeat(20)}bad > 1 and ${'adx > 1 and '.repeat(20)}adx > 1`;
  const text = failure(long).split('\n');
  assert.equal(text[0], 'unknown field "bad"');
  assert.ok(text[1].startsWith('...') && text[1].endsWith('...'), text[1]);
  assert.ok(text[1].length <= 76 + 6);
  const column = text[2].indexOf('^');
  assert.equal(text[1].slice(column, column + 7), 'bad > 1');
  assert.equal(text[2].slice(column), '^^^');
});

test('names that are object properties elsewhere are only fields or functions if listed', () => {
  for (const name of ['__proto__', 'constructor', 'toString', 'hasOwnProperty', 'valueOf', 'prototype']) {
    assert.equal(failure(`${name} > 1`).split('\n')[0], `unknown field "${name}"`);
    assert.equal(failure(`${name}(1) > 1`).split('\n')[0], `unknown function "${name}"; the functions are abs, min and max`);
  }
  // A catalogue may hold such a name as a field of its own.
  const own = Object.create(null);
  own.constructor = field('number', 'constructor');
  own.__proto__ = field('text', '__proto__');
  assert.equal(compileWhere('constructor > 1 and __proto__ == "x"', own).test({ constructor: 2, ['__proto__']: 'X' }), true);
  // Inherited keys of a catalogue object are not fields.
  const inherited = Object.create({ adx: CATALOGUE.adx });
  assert.throws(() => compileWhere('adx > 1', inherited), (e) => e instanceof WhereError && e.message === 'unknown field "adx"');
});

test('a catalogue that cannot be used is a programming error, not a WhereError', () => {
  assert.throws(() => compileWhere('a > 1', { a: { type: 'date', value: () => 1 } }), TypeError);
  assert.throws(() => compileWhere('a > 1', { a: { type: 'number' } }), TypeError);
  assert.throws(() => compileWhere('a > 1', { a: field('number', 'a'), A: field('number', 'A') }), /the names a and A differ only in case/);
  assert.throws(() => compileWhere('a > 1', { a: field('number', 'a'), b: { ...field('number', 'b'), aliases: ['A'] } }), /the names a and A differ only in case/);
  assert.throws(() => compileWhere(42, CATALOGUE), TypeError);
  assert.throws(() => compileWhere('a > 1', { a: { unusable: 5 } }), TypeError);
});

test('nesting is capped with a clear error; long flat chains are read and evaluated', () => {
  const nested = (n) => `${'('.repeat(n)}adx > 1${')'.repeat(n)}`;
  assert.equal(compileWhere(nested(MAX_DEPTH), CATALOGUE).test({ adx: 2 }), true);
  const deep = [
    nested(MAX_DEPTH + 1), `${'not '.repeat(MAX_DEPTH + 1)}passes`, `${'-'.repeat(MAX_DEPTH + 1)}adx > 1`,
    `${'abs('.repeat(MAX_DEPTH + 1)}adx${')'.repeat(MAX_DEPTH + 1)} > 1`, '('.repeat(200000), '!'.repeat(200000),
    `${'not ('.repeat(60)}${'-('.repeat(60)}adx`,
  ];
  for (const expression of deep) {
    assert.throws(() => compileWhere(expression, CATALOGUE), (e) => e instanceof WhereError
      && e.message === `nested too deeply: at most ${MAX_DEPTH} levels of parentheses, not, minus and functions`, expression.slice(0, 20));
  }
  assert.equal(compileWhere(`${'not '.repeat(MAX_DEPTH)}passes`, CATALOGUE).test({ passes: true }), true);

  const terms = 20000;
  const sum = compileWhere(`${Array(terms).fill('adx').join(' + ')} == ${terms}`, CATALOGUE);
  assert.equal(sum.test({ adx: 1 }), true);
  assert.equal(sum.test({ adx: NaN }), false);
  const chain = compileWhere(Array.from({ length: terms }, (_, i) => `adx > ${i}`).join(' and '), CATALOGUE);
  assert.equal(chain.test({ adx: terms }), true);
  assert.equal(chain.test({ adx: terms - 1 }), false);
  const either = compileWhere(Array.from({ length: terms }, (_, i) => `adx == ${i}`).join(' || '), CATALOGUE);
  assert.equal(either.test({ adx: terms - 1 }), true);
  assert.equal(either.test({ adx: -1 }), false);
  const product = compileWhere(`${Array(terms).fill('adx').join(' * ')} == 1`, CATALOGUE);
  assert.equal(product.test({ adx: 1 }), true);
  // Evaluated left to right: (0.1 + 0.2) + 0.3, not 0.1 + (0.2 + 0.3).
  assert.equal(compileWhere('0.1 + 0.2 + 0.3 == 0.6000000000000001', CATALOGUE).test({}), true);

  assert.throws(() => compileWhere('a'.repeat(1000001), CATALOGUE), /expression too long: 1000001 characters, at most 1000000/);
  const longName = `${'x'.repeat(5000)} > 1`;
  assert.equal(failure(longName).split('\n')[0], `unknown field "${'x'.repeat(40)}..."`);
});

test('the file runs in the report page as it is: no require, no eval, no double slash', () => {
  const source = fs.readFileSync(require.resolve('../../../lib/screen/rate/where.js'), 'utf8');
  assert.doesNotMatch(source, /\brequire\s*\(|\beval\b|\bFunction\s*\(|\bprocess\b|\bBuffer\b|\/\//);
  // Inlined as the page inlines it, it exports the same functions.
  const inlined = new Function('module', `${source}\nreturn module.exports;`)({ exports: {} });
  assert.equal(typeof inlined.compileWhere, 'function');
  assert.equal(inlined.compileWhere('adx > 1', CATALOGUE).test({ adx: 2 }), true);
});
