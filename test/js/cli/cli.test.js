'use strict';
// The command line's options: checking of --params, the sample-size names,
// --help built from the option table, --only/--watchlist, --sort, -o,
// jsonl, the bounded "Not rated" list, stale symbols, `show`, plain usage
// messages, -o formats and failures, the file of each row, and the
// progress bar under a signal.

// The screens' caches go to a temporary folder, not the user's.
require('../support/cache-dir');

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { DEFAULT_PARAMS, PARAM_NAMES, DECODED_NAMES } = require('../../../lib/api.js');
const { DEFAULT_SAMPLE } = require('../../../lib/screen/inputs/sample.js');
const { DEFAULT_NEAR_HIGH_PCT, DEFAULT_MAX_STALE_WEEKDAYS } = require('../../../lib/screen/rate/rank.js');
const { OPTIONS } = require('../../../lib/screen/cli/options.js');
const { priceText } = require('../../../lib/screen/report/price-text.js');
const { writeStyledUniverse } = require('../support/html-fixtures.js');
const { posixOnly } = require('../support/platform.js');

const root = path.resolve(__dirname, '..', '..', '..');
const bin = path.join(root, 'bin', 'velmorant');

function velmorant(...args) {
  const r = spawnSync(process.execPath, [bin, ...args], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 120000 });
  return { code: r.status, stdout: r.stdout, stderr: r.stderr };
}

// The command line run in this process: its exit status and what it wrote.
async function velmorantHere(...args) {
  const { main } = require('../../../lib/screen/cli/main.js');
  const out = { stdout: '', stderr: '' };
  const io = { stdout: { write: (s) => { out.stdout += s; } }, stderr: { write: (s) => { out.stderr += s; } } };
  return { code: await main(args, io), ...out };
}

function json(...args) {
  const r = velmorant(...args, '--format', 'json');
  assert.equal(r.code, 0, r.stderr);
  return JSON.parse(r.stdout);
}

let work;
let universe; // 30 current symbols plus OLD, whose last bar is half a year back

test.before(() => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-cli-'));
  universe = path.join(work, 'universe');
  assert.equal(velmorant('sample', universe, '--symbols', '30', '--years', '2', '--seed', '7').code, 0);
  const donor = fs.readdirSync(universe).sort()[0];
  const lines = fs.readFileSync(path.join(universe, donor), 'utf8').trim().split('\n');
  fs.writeFileSync(path.join(universe, 'old.csv'), `${lines.slice(0, lines.length - 125).join('\n')}\n`);
});

test.after(() => {
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

test('--params: periods and windows below 1, unknown names and non-integers are usage errors', () => {
  const bad = [
    ['adxPeriod=-1', /adxPeriod must be between 1 and/],
    ['highWindow=0', /highWindow must be between 1 and/],
    ['rsiPeriod=0', /rsiPeriod must be between 1/],
    ['priorExtraBars=-1', /priorExtraBars must be between 0 and/],
    ['lookbackBars=2147483648', /lookbackBars must be between 1 and 2147483647/],
    ['__proto__=5', /unknown parameter "__proto__"/],
    ['constructor=5', /unknown parameter "constructor"/],
    ['toString=5', /unknown parameter "toString"/],
    ['nope=1', /unknown parameter "nope"; known parameters are lookbackBars/],
    ['rsiPeriod=1.5', /rsiPeriod needs a whole number/],
    ['rsiPeriod', /entries look like name=value/],
  ];
  for (const [value, message] of bad) {
    const r = velmorant('screen', '--params', value, '--sample-symbols', '2');
    assert.equal(r.code, 2, `${value}: ${r.stderr}`);
    assert.match(r.stderr, message, value);
    assert.equal(r.stdout, '');
  }
  const ok = json('screen', '--params', 'priorExtraBars=0,emaPeriodA=1', '--sample-symbols', '10', '--sample-years', '2');
  assert.equal(ok.params.priorExtraBars, 0);
  assert.equal(ok.params.emaPeriodA, 1);
});

test('sample sizes are --sample-* under screen and show, and plain under sample', () => {
  for (const args of [['screen', '--symbols', '5'], ['screen', '--symbols', 'AAPL,MSFT'], ['show', 'X', '--seed', '2']]) {
    const r = velmorant(...args);
    assert.equal(r.code, 2, args.join(' '));
    assert.match(r.stderr, /has no --(symbols|seed): .*--sample-(symbols|seed)/);
  }
  assert.match(velmorant('screen', '--symbols', '5').stderr, /a symbol list is --only SYM,SYM/);
  const doc = json('screen', '--sample-symbols', '12', '--sample-years', '2', '--sample-seed', '4');
  assert.deepEqual([doc.source.symbols, doc.source.years, doc.source.seed], [12, 2, 4]);
  const mixed = velmorant('screen', universe, '--sample-seed', '4');
  assert.equal(mixed.code, 2);
  assert.match(mixed.stderr, /cannot be used with PATHs/);
  assert.equal(velmorant('sample', path.join(work, 's'), '--sample-symbols', '3').code, 2);
});

test('--help lists every option of the table once, with the defaults from where they live', () => {
  const help = velmorant('--help').stdout;
  for (const name of Object.keys(OPTIONS)) {
    const count = help.split(`--${name} `).length - 1 + help.split(`--${name}\n`).length - 1;
    assert.ok(count >= 1, `--${name} in --help`);
  }
  const flat = help.replace(/\s+/g, ' ');
  for (const name of PARAM_NAMES) assert.ok(flat.includes(`${name} (${DEFAULT_PARAMS[name]})`), name);
  assert.match(help, new RegExp(`--sample-symbols N\\s+size of the built-in sample screened without PATHs\\s+\\(default ${DEFAULT_SAMPLE.symbols}\\)`));
  assert.match(help, new RegExp(`highWindow high \\(default ${DEFAULT_NEAR_HIGH_PCT}\\)`));
  assert.match(help, new RegExp(`\\(default ${DEFAULT_MAX_STALE_WEEKDAYS}\\)`));
  for (const line of help.split('\n')) assert.ok(line.length <= 78, `help line too long: ${line}`);
  assert.equal(velmorant('screen', '--help').stdout, help);
});

test('a stale symbol is not rated, says why, and leaves the others\' ratings as if it were absent', () => {
  const doc = json('screen', universe);
  const old = doc.notRated.find((u) => u.symbol.toUpperCase() === 'OLD');
  assert.equal(old.status, 'STALE');
  assert.match(old.reason, /^stale: last bar 2024-\d\d-\d\d, universe ends 2024-12-31$/);
  const without = path.join(work, 'without-old');
  fs.mkdirSync(without);
  for (const f of fs.readdirSync(universe).filter((n) => n !== 'old.csv')) fs.copyFileSync(path.join(universe, f), path.join(without, f));
  const clean = json('screen', without);
  assert.deepEqual(doc.rated.map((r) => [r.symbol, r.rating]), clean.rated.map((r) => [r.symbol, r.rating]));
  for (const r of doc.rated) assert.equal(r.lastDate, '2024-12-31');

  const lenient = json('screen', universe, '--max-stale', '200');
  assert.ok(lenient.rated.some((r) => r.symbol.toUpperCase() === 'OLD'));
  const table = velmorant('screen', universe, '--top', '3').stdout;
  assert.match(table, /Last date/);
  assert.match(table, /stale: last bar/);
});

test('--only and --watchlist show just those symbols, rated across the whole universe', () => {
  const all = json('screen', universe, '--top', '0');
  const [a, b] = [all.rated[3], all.rated[10]];
  const only = json('screen', universe, '--only', `${a.symbol.toLowerCase()}.us, ${b.symbol}`);
  assert.deepEqual(only.rated.map((r) => [r.symbol, r.rating]), [[a.symbol, a.rating], [b.symbol, b.rating]]);
  assert.deepEqual(only.notRated, []);

  const list = path.join(work, 'watch.txt');
  fs.writeFileSync(list, `# my list\n${b.symbol}\n${a.symbol.toLowerCase()}, NOSUCH # not listed\nold\n`);
  const r = velmorant('screen', universe, '--watchlist', list, '--format', 'json');
  assert.equal(r.code, 0, r.stderr);
  const watched = JSON.parse(r.stdout);
  assert.deepEqual(watched.rated.map((x) => x.symbol), [a.symbol, b.symbol]);
  assert.ok(watched.notRated.length <= 1);
  assert.match(r.stderr, /not in the universe: .*NOSUCH/);
  assert.equal(velmorant('screen', universe, '--watchlist', path.join(work, 'missing.txt')).code, 2);
});

test('--sort orders by any column, numbers high to low unless told, missing values last', () => {
  const byRsi = json('screen', universe, '--sort', 'rsiDaily');
  const rsi = byRsi.rated.map((r) => r.rsiDaily);
  assert.deepEqual(rsi, [...rsi].sort((x, y) => y - x));
  const up = json('screen', universe, '--sort', 'rsidaily:asc', '--top', '4').rated.map((r) => r.rsiDaily);
  assert.deepEqual(up, [...rsi].sort((x, y) => x - y).slice(0, 4));
  const names = json('screen', universe, '--sort', 'symbol').rated.map((r) => r.symbol);
  assert.deepEqual(names, [...names].sort());
  const bad = velmorant('screen', universe, '--sort', 'colour');
  assert.equal(bad.code, 2);
  assert.match(bad.stderr, /--sort needs a column \(symbol, rating/);
});

test('--where keeps the rated rows its condition holds for, before --top, and every format counts them', () => {
  const all = json('screen', universe, '--top', '0');
  // The condition written again in plain JavaScript, a missing value
  // (null in JSON) failing each comparison.
  const holds = (r) => r.rsiDaily !== null && r.rsiDaily > 50 && r.adx !== null && r.adx >= 15 && r.fromHighPct > -30;
  const expected = all.rated.filter(holds).map((r) => r.symbol);
  assert.ok(expected.length > 2 && expected.length < all.rated.length, `${expected.length} of ${all.rated.length}`);
  const where = 'rsiDaily > 50 and ADX >= 15 && fromHighPct > -30';
  const doc = json('screen', universe, '--where', where, '--top', '0');
  assert.deepEqual(doc.rated.map((r) => r.symbol), expected);
  assert.deepEqual(doc.summary.where, { expression: where, passed: expected.length, rated: all.rated.length });
  assert.deepEqual(doc.notRated, all.notRated);
  assert.deepEqual(json('screen', universe, `--where=${where}`, '--top', '2').rated.map((r) => r.symbol), expected.slice(0, 2));
  // The fields beside the record, aliases (rs is rating) and arithmetic.
  const fields = all.rated.filter((r) => r.rating >= 40 && r.sma50 !== null && r.sma200 !== null && r.sma50 > r.sma200 * 1.02
    && !(r.relVolume !== null && r.relVolume >= 1.5)).map((r) => r.symbol);
  assert.ok(fields.length > 0 && fields.length < all.rated.length, `${fields.length} of ${all.rated.length}`);
  assert.deepEqual(json('screen', universe, '--top', '0', '--where', 'RS >= 40 and sma50 > sma200 * 1.02 and not relVolume >= 1.5')
    .rated.map((r) => r.symbol), fields);

  const table = velmorant('screen', universe, '--where', where);
  assert.equal(table.code, 0, table.stderr);
  assert.ok(table.stdout.includes(`; where: ${expected.length} of ${all.rated.length} rated symbols pass`), table.stdout);
  assert.equal(table.stderr, '');
  for (const format of ['csv', 'jsonl']) {
    const r = velmorant('screen', universe, '--where', where, '--format', format);
    assert.equal(r.code, 0, r.stderr);
    assert.equal(r.stderr, `velmorant: where: ${expected.length} of ${all.rated.length} rated symbols pass\n`, format);
    const lines = r.stdout.trim().split('\n').slice(format === 'csv' ? 1 : 0, expected.length + (format === 'csv' ? 1 : 0));
    assert.deepEqual(lines.map((l) => (format === 'csv' ? l.split(',')[0] : JSON.parse(l).symbol)), expected, format);
  }
});

test('a --where that cannot be read shows the expression with carets and stops before anything is read', async () => {
  const missing = path.join(work, 'no-such-folder');
  const cases = [
    ['rsi > 60 and adx >= 25', 'unknown field "rsi"; did you mean rsiDaily?', '  rsi > 60 and adx >= 25\n  ^^^'],
    ['symbol > 5', 'cannot compare text with a number', '  symbol > 5\n  ^^^^^^^^^^'],
    ['(adx > 1', 'expected ")" to close the "(" at column 1, found the end', '  (adx > 1\n          ^'],
    ['failedChecks == "x"', 'failedChecks holds a list or the trend checks, which a filter cannot compare (passes says whether every check passes)', '  failedChecks == "x"\n  ^^^^^^^^^^^^'],
    ['adx > 1 \x1b[2J', 'unexpected character U+001B', '  adx > 1 \ufffd[2J\n          ^'],
    ['', 'empty expression: write a condition such as rsiDaily > 60', '  \n  ^'],
  ];
  for (const [expression, message, carets] of cases) {
    const r = await velmorantHere('screen', missing, '--where', expression);
    assert.equal(r.stderr, `velmorant: --where: ${message}\n${carets}\n`, expression);
    assert.equal(r.code, 2, expression);
    assert.equal(r.stdout, '');
  }
});

test('-o writes every format to the file whole, through a temporary file, and a failed run leaves the old file', () => {
  for (const format of ['table', 'csv', 'json', 'jsonl']) {
    const out = path.join(work, `report.${format}`);
    const r = velmorant('screen', universe, '--format', format, '-o', out);
    assert.equal(r.code, 0, r.stderr);
    assert.equal(r.stdout, '');
    assert.equal(fs.readFileSync(out, 'utf8'), velmorant('screen', universe, '--format', format).stdout, format);
  }
  assert.deepEqual(fs.readdirSync(work).filter((n) => n.endsWith('.tmp')), []);

  const keep = path.join(work, 'keep.csv');
  fs.writeFileSync(keep, 'old report\n');
  assert.equal(velmorant('screen', universe, '--output', keep, '--top', 'x').code, 2);
  assert.equal(velmorant('screen', path.join(work, 'nothing-here'), '--output', keep).code, 3);
  assert.equal(fs.readFileSync(keep, 'utf8'), 'old report\n');
  const nowhere = velmorant('screen', universe, '-o', path.join(work, 'no', 'such', 'dir.csv'));
  assert.equal(nowhere.code, 4);
  assert.match(nowhere.stderr, /^velmorant: cannot write .*dir\.csv: no such folder .*such\n$/);
});

test('-o onto a folder, into a missing folder, under a file or into a read-only place: one line, before the screen runs', () => {
  const file = path.join(work, 'plain-file');
  fs.writeFileSync(file, 'x\n');
  const cases = [
    [work, `cannot write ${work}: it is a folder; name a file to write`],
    [path.join(work, 'missing', 'r.csv'), `cannot write ${path.join(work, 'missing', 'r.csv')}: no such folder ${path.join(work, 'missing')}`],
    [path.join(file, 'r.csv'), `cannot write ${path.join(file, 'r.csv')}: ${file} is not a folder`],
  ];
  for (const [target, message] of cases) {
    // A path that is not there: the screen would fail (exit 3) if it ran first.
    const r = velmorant('screen', path.join(work, 'nothing-here'), '-o', target);
    assert.equal(r.stderr, `velmorant: ${message}\n`, target);
    assert.equal(r.code, 4, target);
    assert.equal(r.stdout, '');
  }
  // sysfs refuses new files to every user; root passes the look before the
  // screen, and the write itself fails.
  if (process.platform === 'linux' && fs.existsSync('/sys/kernel')) {
    const r = velmorant('screen', '--sample-symbols', '3', '-o', '/sys/kernel/r.csv');
    assert.equal(r.stderr, 'velmorant: cannot write /sys/kernel/r.csv: permission denied in /sys/kernel\n');
    assert.equal(r.code, 4);
  }
  assert.deepEqual(fs.readdirSync(work).filter((n) => n.endsWith('.tmp')), []);

  const { writeReason } = require('../../../lib/screen/cli/output.js');
  const reasons = [
    ['EROFS', /^\/data is on a read-only file system$/],
    ['EACCES', /^permission denied in \/data$/],
    ['EPERM', /^permission denied in \/data$/],
    ['ENOSPC', /^no space left on the device$/],
    ['EDQUOT', /^disk quota exceeded$/],
    ['ENAMETOOLONG', /^the name is too long$/],
  ];
  for (const [code, reason] of reasons) assert.match(writeReason({ code, message: `${code}: raw` }, '/data/r.csv'), reason, code);
});

test('-o FILE picks the format its extension names, unless --format says otherwise', () => {
  const small = path.join(work, 'small');
  fs.mkdirSync(small);
  for (const f of fs.readdirSync(universe).sort().slice(0, 3)) fs.copyFileSync(path.join(universe, f), path.join(small, f));
  const printed = {};
  const stdout = (format) => {
    printed[format] ??= velmorant('screen', small, '--format', format).stdout;
    return printed[format];
  };
  const cases = [
    ['r.csv', [], 'csv'], ['R.JSON', [], 'json'], ['r.jsonl', [], 'jsonl'], ['r.txt', [], 'table'], ['report', [], 'table'],
    ['r.csv', ['--format', 'json'], 'json'], ['r.json', ['--format', 'table'], 'table'],
  ];
  for (const [name, args, format] of cases) {
    const out = path.join(work, name);
    const r = velmorant('screen', small, '-o', out, ...args);
    assert.equal(r.code, 0, r.stderr);
    assert.equal(fs.readFileSync(out, 'utf8'), stdout(format), `${name} ${args.join(' ')}`);
    fs.rmSync(out);
  }
  const html = path.join(work, 'r.html');
  assert.equal(velmorant('screen', small, '-o', html).code, 0);
  assert.match(fs.readFileSync(html, 'utf8'), /^<!DOCTYPE html>/i);
  assert.match(velmorant('--help').stdout.replace(/\s+/g, ' '), /a FILE ending in \.csv, \.json, \.jsonl, \.html is written in that format unless --format says otherwise/);
});

test('mistakes on the command line are said plainly, each in one line', async () => {
  const pointer = 'Run "velmorant --help" for usage.\n';
  const cases = [
    [['screen', '--top', '-1'], `velmorant: --top must be a whole number, 0 or more, got -1\n${pointer}`],
    [['screen', '--top=-1'], `velmorant: --top must be a whole number, 0 or more, got -1\n${pointer}`],
    [['screen', '--top', '2.5'], `velmorant: --top must be a whole number, 0 or more, got 2.5\n${pointer}`],
    [['screen', '--top', 'all'], `velmorant: --top must be a whole number, 0 or more, got "all"\n${pointer}`],
    [['screen', '--near-high', '-5'], `velmorant: --near-high must be a number from 0 to 100, got -5\n${pointer}`],
    [['show', 'X', '--workers', '0'], `velmorant: --workers must be a whole number from 1 to 1024, got 0\n${pointer}`],
    [['screen', '--max-stale', '-1'], `velmorant: --max-stale must be a whole number from 0 to 1000000, got -1\n${pointer}`],
    [['screen', '--sample-symbols', 'x'], `velmorant: --sample-symbols must be a whole number, got "x"\n${pointer}`],
    [['screen', '--sample-symbols', '-1'], `velmorant: --sample-symbols: symbols must be between 1 and 1000000\n${pointer}`],
    [['screen', '--top'], `velmorant: --top needs a value (N)\n${pointer}`],
    [['screen', '--format', '--top', '3'], `velmorant: --format needs a value (FORMAT)\n${pointer}`],
    [['screen', '-o', '-h'], `velmorant: --output needs a value (FILE)\n${pointer}`],
    [['screen', '--strict=yes'], `velmorant: --strict takes no value, got "--strict=yes"\n${pointer}`],
    [['screen', '--bogus'], 'velmorant: screen has no option --bogus; "velmorant screen --help" lists its options\n'],
    [['screen', '--bogus=1', '--top', '3'], 'velmorant: screen has no option --bogus; "velmorant screen --help" lists its options\n'],
    [['show', 'X', '-x'], 'velmorant: show has no option -x; "velmorant show --help" lists its options\n'],
    [['sample', 'dir', '--format', 'csv'], 'velmorant: sample has no option --format; "velmorant sample --help" lists its options\n'],
    [['screen', '--\x1b[2J'], 'velmorant: screen has no option --\\e[2J; "velmorant screen --help" lists its options\n'],
  ];
  for (const [args, stderr] of cases) {
    const r = await velmorantHere(...args);
    assert.equal(r.stderr, stderr, args.join(' '));
    assert.equal(r.code, 2, args.join(' '));
    assert.equal(r.stdout, '');
  }
  // After --, words are paths, not options.
  const dashed = await velmorantHere('screen', '--no-progress', '--', '--bogus');
  assert.match(dashed.stderr, /skipped --bogus: cannot read: no such file/);
  assert.equal(dashed.code, 3);
});

test('csv, json and jsonl rows name the file each symbol was read from; the sample has none', () => {
  const fileOf = (symbol) => path.join(universe, `${symbol === 'OLD' ? 'old' : symbol}.csv`);
  const doc = json('screen', universe, '--top', '0');
  for (const row of [...doc.rated, ...doc.notRated]) assert.equal(row.file, fileOf(row.symbol), row.symbol);
  const lines = velmorant('screen', universe, '--format', 'jsonl').stdout.trim().split('\n').map((l) => JSON.parse(l));
  for (const row of lines) assert.equal(row.file, fileOf(row.symbol), row.symbol);
  const csv = velmorant('screen', universe, '--format', 'csv').stdout.trim().split('\n');
  // The file follows the other text columns; only the fields come after it.
  const fileColumn = csv[0].split(',').indexOf('file');
  assert.ok(csv[0].split(',').slice(fileColumn + 1).every((name) => /^[a-z]\w*$/.test(name) && !/file|reason|warnings/.test(name)), csv[0]);
  // Cells of a line, quoted ones (a reason with a comma) as one.
  const cells = (line) => line.replace(/"[^"]*"/g, '"quoted"').split(',');
  for (const line of csv.slice(1)) assert.equal(cells(line)[fileColumn], fileOf(line.split(',')[0]), line);
  const sample = json('screen', '--sample-symbols', '5', '--sample-years', '2');
  assert.deepEqual([...sample.rated, ...sample.notRated].map((row) => row.file), [null, null, null, null, null]);
  const sampleCsv = velmorant('screen', '--sample-symbols', '5', '--sample-years', '2', '--format', 'csv').stdout.trim().split('\n');
  for (const line of sampleCsv.slice(1)) assert.equal(cells(line)[fileColumn], '', line);
});

test('--format jsonl: one object per line, rated rows first, then the symbols not rated', () => {
  const r = velmorant('screen', universe, '--format', 'jsonl', '--top', '5');
  assert.equal(r.code, 0, r.stderr);
  const rows = r.stdout.trim().split('\n').map((line) => JSON.parse(line));
  const doc = json('screen', universe, '--top', '5');
  assert.deepEqual(rows.filter((x) => x.rated).map((x) => [x.symbol, x.rating, x.rsiDaily, x.lastDate]),
    doc.rated.map((x) => [x.symbol, x.rating, x.rsiDaily, x.lastDate]));
  assert.deepEqual(rows.filter((x) => !x.rated).map((x) => [x.symbol, x.reason]), doc.notRated.map((x) => [x.symbol, x.reason]));
  const firstUnrated = rows.findIndex((x) => !x.rated);
  assert.ok(rows.slice(firstUnrated).every((x) => !x.rated));
});

test('--top bounds the "Not rated" list in the table, and says how to see all', () => {
  const all = json('screen', '--top', '0').notRated.length;
  assert.ok(all > 5, 'the built-in universe has symbols that cannot be rated');
  const table = velmorant('screen', '--top', '3').stdout;
  const listed = table.split('\n').filter((line) => /^ {2}\S+ +(short history|bad price|stale)/.test(line));
  assert.equal(listed.length, 3);
  assert.match(table, new RegExp(`Not rated \\(${all}\\):`));
  assert.match(table, new RegExp(`\\.\\.\\. and ${all - 3} more \\(--top 0 lists all`));
  const full = velmorant('screen', '--top', '0').stdout;
  assert.equal(full.split('\n').filter((line) => /^ {2}\S+ +(short history|bad price)/.test(line)).length, all);
});

test('the Trend column says which checks failed', () => {
  const doc = json('screen', universe);
  const table = velmorant('screen', universe, '--top', '0').stdout;
  for (const r of doc.rated) {
    const line = table.split('\n').find((l) => l.startsWith(`${r.symbol} `));
    if (r.passes) assert.match(line, /pass$/);
    else assert.match(line, /  - (<EMA\d+|EMA150<EMA200|far from high|momentum falling)(, .+)?$/, line);
    assert.equal(r.failedChecks.length === 0, r.passes);
  }
});

test('show prints every record value by name, each trend check with its figures, the rating and the last bars', () => {
  const doc = json('screen', universe);
  const pick = doc.rated[2];
  const r = velmorant('show', pick.symbol.toLowerCase(), universe);
  assert.equal(r.code, 0, r.stderr);
  for (const name of DECODED_NAMES) assert.match(r.stdout, new RegExp(`^  ${name} +(OK|-?\\d)`, 'm'), name);
  assert.doesNotMatch(r.stdout, /undefined/);
  assert.match(r.stdout, new RegExp(`RS rating +${pick.rating} \\(1 to 99\\) among ${doc.rated.length} rated symbols`));
  const checks = r.stdout.split('\n').filter((l) => /^ {2}(pass|FAIL) /.test(l));
  assert.equal(checks.length, 6);
  assert.equal(checks.filter((l) => l.includes('FAIL')).length, pick.failedChecks.length);
  for (const l of checks) assert.match(l, /-?\d[\d.e+-]* (>|>=) -?\d/);
  assert.match(r.stdout, /Last 10 bars:\n {2}Date +High +Low +Close +Volume\n/);
  assert.match(r.stdout, /2024-12-31 /);

  const stale = velmorant('show', 'OLD', universe);
  assert.equal(stale.code, 0, stale.stderr);
  assert.match(stale.stdout, /not rated +stale: last bar/);
  const missing = velmorant('show', 'NOSUCH', universe);
  assert.equal(missing.code, 3);
  assert.match(missing.stderr, /NOSUCH: not among the 31 symbols screened/);
  assert.equal(velmorant('show').code, 2);
});

test('show --format json: the record in full, the checks with their figures, the last bars and the file', () => {
  const doc = json('screen', universe);
  const pick = doc.rated[2];
  const r = velmorant('show', pick.symbol, universe, '--format', 'json');
  assert.equal(r.code, 0, r.stderr);
  const shown = JSON.parse(r.stdout);
  assert.equal(shown.symbol, pick.symbol);
  assert.equal(shown.file, path.join(universe, `${pick.symbol}.csv`));
  assert.deepEqual([shown.rated, shown.rating, shown.ratedAmong, shown.passes], [true, pick.rating, doc.rated.length, pick.passes]);
  assert.deepEqual(shown.record, pick.record);
  assert.deepEqual(shown.checks.filter((c) => !c.pass).map((c) => c.check), pick.failedChecks);
  const near = shown.checks.find((c) => c.check === 'nearHigh');
  assert.equal(near.right, pick.record.highMax * (1 - doc.nearHighPct / 100));
  assert.equal(shown.lastBars.length, 10);
  assert.equal(shown.lastBars[9].date, pick.lastDate);
  assert.equal(shown.lastBars[9].close, pick.close);
  assert.deepEqual(shown.warnings, []);
  const stale = JSON.parse(velmorant('show', 'OLD', universe, '--format', 'json').stdout);
  assert.deepEqual([stale.rated, stale.status, stale.checks], [false, 'STALE', null]);
  assert.match(stale.reason, /^stale: last bar/);
  const bad = velmorant('show', pick.symbol, universe, '--format', 'csv');
  assert.equal(bad.code, 2);
  assert.match(bad.stderr, /--format must be text or json, got "csv"/);
});

test('show reads the bars with the run\'s --raw and --date-format, and writes prices of any magnitude', () => {
  const dir = writeStyledUniverse({ symbols: 4, scales: [1, 1e-6, 1e4], style: { dates: 'dmy', adjusted: true } });
  try {
    const doc = json('screen', dir, '--raw', '--date-format', 'dmy', '--top', '0');
    assert.equal(doc.rated.length, 3);
    for (const pick of doc.rated) {
      const r = velmorant('show', pick.symbol, dir, '--raw', '--date-format', 'dmy');
      assert.equal(r.code, 0, r.stderr);
      assert.match(r.stdout, /^Last 10 bars:$/m, pick.symbol);
      assert.match(r.stdout, new RegExp(`^ {2}lastClose +${priceText(pick.close).replace('.', '\\.')} `, 'm'), pick.symbol);
      assert.doesNotMatch(r.stdout, / 0\.00 /, pick.symbol);
      const shown = JSON.parse(velmorant('show', pick.symbol, dir, '--raw', '--date-format', 'dmy', '--format', 'json').stdout);
      assert.equal(shown.lastBars[9].close, pick.close, `${pick.symbol}: the raw close`);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('show lists a symbol\'s warnings, escaped for the terminal, and carries them in its JSON', async () => {
  const { screen } = require('../../../lib/screen/screen.js');
  const { showModel, renderText } = require('../../../lib/screen/cli/commands/show.js');
  const result = await screen({ paths: [universe], workers: 1 });
  const row = result.rated[0];
  const plain = renderText(result, row, showModel(result, row, null));
  assert.doesNotMatch(plain, /warning/);
  assert.match(plain, /^Last bars: the bars could not be read again as the screen read them/m);
  row.warnings = ['possible unadjusted split on 2024-06-03', 'odd \x1b[31mtext\u202e'];
  const model = showModel(result, row, null);
  assert.deepEqual(model.warnings, row.warnings);
  const text = renderText(result, row, model);
  assert.match(text, /^ {2}warning {5}possible unadjusted split on 2024-06-03\n {2}warning {5}odd \\e\[31mtext\\u202e$/m);
});

test('--date-format takes ymd, mdy or dmy', () => {
  assert.equal(velmorant('screen', universe, '--date-format', 'mdy', '--top', '1').code, 0);
  const bad = velmorant('screen', universe, '--date-format', 'ddmmyy');
  assert.equal(bad.code, 2);
  assert.match(bad.stderr, /--date-format must be ymd, mdy or dmy/);
  // Dates as spreadsheets write them: refused naming the option, read with it.
  const file = path.join(work, 'US.csv');
  fs.writeFileSync(file, 'Date,Open,High,Low,Close,Volume\n1/2/2025,1,2,1,1.5,10\n1/3/2025,1,2,1,1.5,10\n');
  const ambiguous = velmorant('screen', file);
  assert.equal(ambiguous.code, 3);
  assert.match(ambiguous.stderr, /US\.csv line 2: ambiguous date "1\/2\/2025": month or day first\? set --date-format mdy or dmy/);
  assert.deepEqual(json('screen', file, '--date-format', 'mdy').notRated.map((u) => [u.firstDate, u.lastDate]), [['2025-01-02', '2025-01-03']]);
  assert.deepEqual(json('screen', file, '--date-format', 'dmy').notRated.map((u) => [u.firstDate, u.lastDate]), [['2025-02-01', '2025-03-01']]);
});

test('--format html is written by the report module', () => {
  const r = velmorant('screen', universe, '--format', 'html', '--top', '3');
  assert.equal(r.code, 0, r.stderr);
  assert.match(r.stdout, /<html/i);
});

test('the progress bar is cleared when the run is interrupted, and the signal ends the process',
  { skip: posixOnly('Windows has no signals: process.kill ends the process at once') }, () => {
  const script = `
    const { progressReporter } = require(${JSON.stringify(path.join(root, 'lib', 'screen', 'run', 'progress.js'))});
    const terminal = { isTTY: true, write: (s) => process.stdout.write(s) };
    const p = progressReporter(terminal, { enabled: true, unit: 'files' });
    p.onProgress(100, 400);
    setTimeout(() => process.kill(process.pid, process.argv[1]), 10);
    setTimeout(() => {}, 5000);
  `;
  for (const signal of ['SIGINT', 'SIGTERM']) {
    const r = spawnSync(process.execPath, ['-e', script, signal], { encoding: 'utf8', timeout: 10000 });
    assert.equal(r.signal, signal);
    assert.match(r.stdout, /^\r\[#{8}\.{22}\] 100\/400 files\r\x1b\[K$/);
  }
});
