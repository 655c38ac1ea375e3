'use strict';
// The command line's --groups, --diff and --watchlist files on a small
// universe of CSV files: what each adds to the reports, --sort by a group
// column, and a file with a mistake stopping the run before it starts
// (exit status 2, one line naming the option, the file and the line).

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const bin = path.resolve(__dirname, '..', '..', '..', 'bin', 'velmorant');

function velmorant(...args) {
  const r = spawnSync(process.execPath, [bin, ...args], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 120000 });
  return { code: r.status, stdout: r.stdout, stderr: r.stderr };
}

let work;
let universe;
let symbols;
let groups;
const SECTORS = ['Tech', 'Energy', 'Health'];

test.before(() => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-cli-groups-'));
  universe = path.join(work, 'universe');
  assert.equal(velmorant('sample', universe, '--symbols', '24', '--years', '2', '--seed', '9').code, 0);
  symbols = fs.readdirSync(universe).map((f) => path.basename(f, '.csv')).sort();
  groups = path.join(work, 'groups.csv');
  // The last three symbols have no row: they are in the group "-".
  const rows = symbols.slice(0, -3).map((s, i) => `${s.toLowerCase()}.us,${SECTORS[i % 3]},Ind${i % 4}`);
  fs.writeFileSync(groups, `Ticker,sector,industry\n${rows.join('\n')}\n`);
});
test.after(() => {
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

function json(...args) {
  const r = velmorant('screen', universe, ...args, '--format', 'json');
  assert.equal(r.code, 0, r.stderr);
  return JSON.parse(r.stdout);
}

test('--groups: every row carries its groups; the groups are ranked and summed up; --sort takes their columns', () => {
  const doc = json('--groups', groups);
  assert.equal(doc.groupBy, 'sector');
  assert.deepEqual(doc.groups.map((g) => g.group).sort(), ['-', ...SECTORS].sort());
  const index = (s) => symbols.indexOf(s);
  for (const r of [...doc.rated, ...doc.notRated]) {
    const i = index(r.symbol);
    const listed = i < symbols.length - 3;
    assert.equal(r.sector, listed ? SECTORS[i % 3] : null, r.symbol);
    assert.equal(r.industry, listed ? `Ind${i % 4}` : null, r.symbol);
  }
  const byRank = json('--groups', groups, '--sort', 'GROUPRANK').rated.map((r) => r.groupRank);
  assert.deepEqual(byRank, [...byRank].sort((a, b) => a - b));
  const bySector = json('--groups', groups, '--sort', 'Sector:asc').rated.map((r) => r.sector ?? '~');
  assert.deepEqual(bySector, [...bySector].sort());

  const table = velmorant('screen', universe, '--groups', groups, '--top', '3');
  assert.equal(table.code, 0, table.stderr);
  assert.match(table.stdout, /^Symbol {2}sector +RS/m);
  assert.match(table.stdout, /\nGroups by sector \(4 groups; Group RS is the median RS of a group's rated symbols\):\n {2}Rank {2}sector +Group RS {2}Symbols {2}Rated {2}Passing {2}Top\n/);
  const unknown = velmorant('screen', universe, '--groups', groups, '--sort', 'country');
  assert.equal(unknown.code, 2);
  assert.match(unknown.stderr, /^velmorant: --sort needs a column \(symbol, .*, sector, industry, groupRating, groupRank, rs\), optionally with :asc or :desc, got "country"\n/);
  const without = velmorant('screen', universe, '--sort', 'groupRank');
  assert.equal(without.code, 2);
  assert.match(without.stderr, /--sort needs a column \(symbol, (?:(?!group)[^)])*\), optionally with :asc or :desc, got "groupRank"/);
  // --where reads the group columns too.
  const tech = json('--groups', groups, '--where', 'SECTOR == "tech" and groupRank >= 1');
  assert.ok(tech.rated.length > 0 && tech.rated.every((r) => r.sector === 'Tech'));
  // --columns names the group columns too.
  const chosen = velmorant('screen', universe, '--groups', groups, '--columns', 'symbol,industry,groupRank', '--top', '2');
  assert.match(chosen.stdout, /^Symbol {2}industry {2}Group rank\n/m);
});

test('--diff: an earlier JSON or JSON Lines output gives each row its change and lists what was dropped', () => {
  for (const ext of ['json', 'jsonl']) {
    const earlier = path.join(work, `earlier.${ext}`);
    assert.equal(velmorant('screen', universe, '--top', '10', '-o', earlier).code, 0);
    const doc = json('--diff', earlier, '--only-passing', '--top', '10');
    assert.equal(doc.diff.file, earlier);
    assert.equal(doc.diff.format, ext);
    assert.equal(doc.diff.shownBefore, 10);
    assert.ok(doc.rated.every((r) => /^(new|same|up \d+|down \d+)$/.test(r.change)));
    assert.ok(doc.dropped.length > 0);
    assert.ok(doc.dropped.every((d) => d.reason === 'no longer passing' && d.detail.endsWith('under --only-passing')));
  }
  // The change follows from the rows shown: --where cannot choose them by it.
  const circular = velmorant('screen', universe, '--diff', path.join(work, 'earlier.json'), '--where', 'change == "new"');
  assert.equal(circular.code, 2);
  assert.match(circular.stderr, /^velmorant: --where: change follows from the rows shown, so a filter cannot choose them by it\n/);
  const table = velmorant('screen', universe, '--diff', path.join(work, 'earlier.json'), '--top', '10');
  assert.match(table.stdout, /^Symbol {2}Change {2}RS/m);
  assert.match(table.stdout, /\nChanges since .*earlier\.json \(10 rows shown there\): 0 new, 0 up, 0 down, 10 same, 0 dropped\n/);
});

test('a file an option names with a mistake stops the run: exit status 2, one line naming the option, the file and the line', () => {
  const write = (name, text) => {
    const p = path.join(work, name);
    fs.writeFileSync(p, text);
    return p;
  };
  const report = path.join(work, 'report.html');
  assert.equal(velmorant('screen', universe, '--top', '2', '-o', report).code, 0);
  const cases = [
    [['--groups', write('g1.csv', 'symbol,sector\nA,x\nA,y\n')], (p) => `--groups ${p} line 3: symbol A is given two groups: sector "x" on line 2, "y" here`],
    [['--groups', write('g2.csv', 'symbol,rating\nA,x\n')], (p) => `--groups ${p} line 1: column 2 ("rating") is named like the screen's own field rating: rename it`],
    [['--groups', path.join(work, 'none.csv')], (p) => `--groups ${p}: cannot read: no such file`],
    [['--diff', report], (p) => `--diff ${p}: a saved web page (HTML), not a screen's JSON or JSON Lines output (--format json or jsonl)`],
    [['--diff', write('d1.jsonl', '{"rated":true,"symbol":"A"}\n{"rated":true,"symbol":"B"}\nnot json\n')], (p) => `--diff ${p} line 3: not a JSON object: not a screen's JSON or JSON Lines output (--format json or jsonl)`],
    [['--diff', groups], (p) => `--diff ${p} line 1: not a JSON object: not a screen's JSON or JSON Lines output (--format json or jsonl)`],
    [['--watchlist', work], (p) => `--watchlist ${p}: cannot read: is a folder`],
    [['--watchlist', write('w.txt', Buffer.from([0x41, 0x0a, 0x42, 0xff, 0x0a]))], (p) => `--watchlist ${p} line 2: byte 0xff is not UTF-8 text: save the file as UTF-8`],
  ];
  for (const [args, message] of cases) {
    const r = velmorant('screen', universe, ...args);
    assert.equal(r.code, 2, args.join(' '));
    assert.equal(r.stderr, `velmorant: ${message(args[1])}\n`);
    assert.equal(r.stdout, '');
  }
});

test('an HTML report with groups and changes has the Groups and Dropped lists and marked rows', () => {
  const earlier = path.join(work, 'earlier.jsonl');
  const page = path.join(work, 'page.html');
  const r = velmorant('screen', universe, '--groups', groups, '--diff', earlier, '--min-value', '1M', '-o', page);
  assert.equal(r.code, 0, r.stderr);
  const html = fs.readFileSync(page, 'utf8');
  assert.match(html, /<details class="list" id="groups" open><summary>Groups by sector/);
  assert.match(html, /<details class="list" id="dropped" open><summary>Changes since /);
  assert.match(html, /<td class="change (new|same|up|down)">/);
  assert.match(html, /"sector":"(Tech|Energy|Health)"/);
});
