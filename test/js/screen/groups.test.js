'use strict';
// Groups (--groups): reading a groups file (every mistake named with file
// and line), the files an option names, the groups' median ratings and
// ranks against a plain re-computation, and the group fields and summary
// in every report format, with the file's text escaped for each.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { parseGroups, readGroupsFile } = require('../../../lib/screen/inputs/groups-file.js');
const { readOptionFile } = require('../../../lib/screen/inputs/option-file.js');
const { parseWatchlist } = require('../../../lib/screen/inputs/watchlist.js');
const { rateGroups, NO_GROUP } = require('../../../lib/screen/rate/groups.js');
const { RESERVED_NAMES } = require('../../../lib/screen/report/columns.js');
const { render } = require('../../../lib/screen/report/render.js');
const { screen } = require('../../../lib/screen/screen.js');
const { sampleNames } = require('../../../lib/screen/inputs/sample.js');
const { CSV_COLUMNS } = require('../../../lib/screen/report/csv.js');
const { seededRandom } = require('../support/helpers.js');

const reserved = { reserved: RESERVED_NAMES };

let work;
test.before(() => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-groups-'));
});
test.after(() => {
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

test('a groups file with a mistake is refused with its file, line and what to do', () => {
  const seventeen = Array.from({ length: 17 }, (_, i) => `c${i}`).join(',');
  const cases = [
    ['', 'g.csv: is empty: its first line names the columns, one of them symbol or ticker'],
    ['\n \n\n', 'g.csv: is empty: its first line names the columns, one of them symbol or ticker'],
    ['name,sector\nA,x\n', 'g.csv line 1: no symbol column: name one column symbol or ticker (the header names "name", "sector")'],
    ['\nsymbol,Ticker,sector\nA,B,x\n', 'g.csv line 2: two symbol columns, "symbol" and "Ticker": keep one'],
    ['SYMBOL\nA\n', 'g.csv line 1: no group column beside "SYMBOL": add one, such as sector'],
    ['symbol,sector,,industry\nA,x,y,z\n', 'g.csv line 1: column 3 has no name: name every column'],
    ['symbol,sector,Sector\nA,x,y\n', 'g.csv line 1: column "Sector" is named twice (columns 2 and 3)'],
    ['symbol,Close\nA,x\n', 'g.csv line 1: column 2 ("Close") is named like the screen\'s own field close: rename it'],
    ['ticker,groupRank\nA,x\n', 'g.csv line 1: column 2 ("groupRank") is named like the screen\'s own field groupRank: rename it'],
    ['symbol,kind\nA,x\n', 'g.csv line 1: column 2 ("kind") is named like the screen\'s own field kind: rename it'],
    ['symbol,GICS Sector\nA,x\n', 'g.csv line 1: column 2 ("GICS Sector") is not a field name: start with a letter, then letters, digits or _, at most 40 in all (such as GICS_Sector)'],
    ['symbol,2nd\nA,x\n', 'g.csv line 1: column 2 ("2nd") is not a field name: start with a letter, then letters, digits or _, at most 40 in all (such as nd)'],
    [`symbol,${seventeen}\nA\n`, 'g.csv line 1: 17 group columns; at most 16 are read'],
    ['symbol,sector\nA,x\nB,y,z\n', 'g.csv line 3: 3 cells, but the header names 2 columns'],
    ['symbol,sector\nA,x\n ,y\n', 'g.csv line 3: no symbol (column 1, "symbol", is empty)'],
    ['sector,ticker\nx\n', 'g.csv line 2: no symbol (column 2, "ticker", is empty)'],
    ['symbol,sector\nAAPL.US,Tech\n\naapl,Energy\n', 'g.csv line 4: symbol AAPL is given two groups: sector "Tech" on line 2, "Energy" here'],
    ['symbol,sector,industry\nA,x,\nA,x,y\n', 'g.csv line 3: symbol A is given two groups: industry none on line 2, "y" here'],
    ['symbol,sector\n', 'g.csv line 1: names its columns but lists no symbol'],
    ['symbol,sector\nA,"x\n', 'g.csv line 2: a quoted cell is never closed: add the closing quote'],
    ['symbol,sector\nA,x"y\n', 'g.csv line 2: a quote inside a cell that does not start with one: quote the whole cell'],
    ['symbol,sector\nA,"x\ny"\nB,z\n', 'g.csv line 2: a cell runs over more than one line: a quote left open?'],
  ];
  for (const [text, message] of cases) {
    assert.throws(() => parseGroups(text, 'g.csv', reserved), (err) => {
      assert.equal(err.name, 'InputError', JSON.stringify(text));
      assert.equal(err.message, message, JSON.stringify(text));
      return true;
    });
  }
});

test('groups files read: any of three delimiters, quotes, blank lines, short rows, symbols named as the screener names them', () => {
  const cases = [
    ['symbol,sector\nA,Tech\n', ['sector'], [['A', ['Tech']]]],
    ['Ticker;Sector;Industry\r\naapl.us;"Tech; big";\r\n\r\nb;Energy;Oil\r\n', ['Sector', 'Industry'], [['AAPL', ['Tech; big', null]], ['B', ['Energy', 'Oil']]]],
    ['sector\tSYMBOL\n  Tech  \t brk.b \n', ['sector'], [['BRK.B', ['Tech']]]],
    ['symbol,sector,industry\nA,Tech\nA,Tech,\nB\n', ['sector', 'industry'], [['A', ['Tech', null]], ['B', [null, null]]]],
    ['"symbol","a,b"\nX,1\n', null, null],
  ];
  for (const [text, columns, rows] of cases) {
    if (columns === null) {
      assert.throws(() => parseGroups(text, 'g.csv', reserved), /column 2 \("a,b"\) is not a field name/);
      continue;
    }
    const g = parseGroups(text, 'g.csv', reserved);
    assert.deepEqual(g.columns, columns, JSON.stringify(text));
    assert.deepEqual([...g.bySymbol], rows, JSON.stringify(text));
    assert.equal(g.file, 'g.csv');
  }
});

test('a file an option names: refused for what it is, at its line, or read as UTF-8 without its byte-order mark', (t) => {
  const file = (name, bytes) => {
    const p = path.join(work, name);
    fs.writeFileSync(p, bytes);
    return p;
  };
  const cases = [
    [path.join(work, 'none.csv'), 'cannot read: no such file'],
    [work, 'cannot read: is a folder'],
    [file('utf16.csv', Buffer.from('\ufeffsymbol,sector\n', 'utf16le').subarray(0)), 'UTF-16 text: save it as UTF-8'],
    [file('utf16bom.csv', Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from('symbol,sector\n', 'utf16le')])), 'UTF-16 text: save it as UTF-8'],
    [file('book.csv', Buffer.from([0x50, 0x4b, 0x03, 0x04, 1, 2, 3])), 'a zip-based spreadsheet workbook (.xlsx or .ods), not a CSV file: save it as CSV'],
    [file('page.csv', '<!DOCTYPE html><html></html>'), 'a saved web page (HTML), not a CSV file'],
    [file('nul.csv', Buffer.concat([Buffer.from('symbol,sector\nA,x\nB,'), Buffer.from([0]), Buffer.from('\n')])), 'line 3: binary data (NUL bytes), not a CSV file'],
    [file('latin1.csv', Buffer.concat([Buffer.from('symbol,sector\r\nA,x\r\nB,Caf'), Buffer.from([0xe9]), Buffer.from('\r\n')])), 'line 3: byte 0xe9 is not UTF-8 text: save the file as UTF-8'],
    [file('big.csv', 'symbol,sector\n'.repeat(100)), 'cannot read: 1400 bytes, more than the 0 MiB read from a file an option names'],
  ];
  for (const [p, reason] of cases) {
    const maxBytes = p.endsWith('big.csv') ? 1000 : undefined;
    assert.throws(() => readOptionFile(p, { what: 'a CSV file', maxBytes }), (err) => {
      assert.equal(err.message, reason.startsWith('line') ? `${p} ${reason}` : `${p}: ${reason}`);
      return true;
    });
  }
  assert.equal(readOptionFile(file('bom.csv', '\ufeffsymbol,sector\nA,x\n')), 'symbol,sector\nA,x\n');
  assert.deepEqual([...readGroupsFile(path.join(work, 'bom.csv'), reserved).bySymbol.keys()], ['A']);
  if (process.platform !== 'win32' && spawnSync('mkfifo', [path.join(work, 'fifo')]).status === 0) {
    assert.throws(() => readOptionFile(path.join(work, 'fifo')), /fifo: cannot read: a FIFO; only regular files are read$/);
  } else {
    t.diagnostic('no FIFO here');
  }
  assert.deepEqual(parseWatchlist('# list\r\naapl.us, msft;brk.b # comment\rX'), ['AAPL', 'MSFT', 'BRK.B', 'X']);
});

// The groups' ratings and ranks worked out plainly: each group's ratings
// sorted, the middle one or the mean of the two middle ones; a group's rank
// is one more than the number of groups rated higher.
function referenceGroups(rows, groupOf) {
  const ratings = new Map();
  for (const r of rows) {
    const g = groupOf(r);
    if (!ratings.has(g)) ratings.set(g, []);
    if (r.rating !== undefined) ratings.get(g).push(r.rating);
  }
  const medians = new Map();
  for (const [g, list] of ratings) {
    const s = [...list].sort((a, b) => a - b);
    medians.set(g, s.length === 0 ? null : s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2);
  }
  const ranks = new Map();
  for (const [g, m] of medians) {
    ranks.set(g, m === null ? null : 1 + [...medians.values()].filter((x) => x !== null && x > m).length);
  }
  return { medians, ranks };
}

test('group ratings are medians of the rated symbols, ranks 1 = strongest with ties sharing, against a plain re-computation', () => {
  const random = seededRandom(11);
  for (let round = 0; round < 40; round++) {
    const names = ['Tech', 'Energy', 'Health', 'Utilities', 'Retail'].slice(0, random.int(1, 5));
    const count = random.int(1, 60);
    const rated = [];
    const unrated = [];
    const bySymbol = new Map();
    for (let i = 0; i < count; i++) {
      const symbol = `S${i}`;
      const pick = random.int(0, names.length + 1);
      // Some symbols have no row in the file, some an empty first cell.
      if (pick < names.length) bySymbol.set(symbol, [names[pick], `I${i % 3}`]);
      else if (pick === names.length) bySymbol.set(symbol, [null, 'I9']);
      if (random() < 0.15) unrated.push({ symbol, status: 'STALE' });
      else rated.push({ symbol, rating: random.int(1, 12), passes: random() < 0.5 });
    }
    rated.sort((a, b) => b.rating - a.rating);
    const summary = rateGroups(rated, unrated, { file: 'g.csv', columns: ['sector', 'industry'], bySymbol });
    const groupOf = (r) => (bySymbol.get(r.symbol) ?? [null])[0] ?? NO_GROUP;
    const ref = referenceGroups([...rated, ...unrated], groupOf);
    for (const r of [...rated, ...unrated]) {
      const values = bySymbol.get(r.symbol) ?? [null, null];
      assert.deepEqual({ ...r.groups }, { sector: values[0], industry: values[1] });
      assert.equal(r.groupRating, ref.medians.get(groupOf(r)), r.symbol);
      assert.equal(r.groupRank, ref.ranks.get(groupOf(r)), r.symbol);
    }
    assert.equal(summary.column, 'sector');
    assert.deepEqual(summary.list.map((g) => g.group).sort(), [...ref.medians.keys()].sort());
    for (const g of summary.list) {
      const members = [...rated, ...unrated].filter((r) => groupOf(r) === g.group);
      const ratedMembers = rated.filter((r) => groupOf(r) === g.group);
      assert.equal(g.groupRating, ref.medians.get(g.group));
      assert.equal(g.groupRank, ref.ranks.get(g.group));
      assert.equal(g.symbols, members.length);
      assert.equal(g.ratedSymbols, ratedMembers.length);
      assert.equal(g.passing, ratedMembers.filter((r) => r.passes).length);
      assert.equal(g.top, ratedMembers.length > 0 ? ratedMembers[0].symbol : null);
    }
    // Strongest first, groups without a rated symbol last.
    const order = summary.list.map((g) => (g.groupRank === null ? Infinity : g.groupRank));
    assert.deepEqual(order, [...order].sort((a, b) => a - b));
  }
});

// A screen of the built-in sample with a groups file whose values try to
// escape from every format.
const HOSTILE = {
  terminal: 'Red\x1b[31m\u202e',
  formula: '=HYPERLINK("x","y")',
  markup: '<script>alert(1)</script>',
};

async function groupedScreen(extra = {}) {
  const names = sampleNames(40, 3);
  const values = [HOSTILE.terminal, HOSTILE.formula, HOSTILE.markup, 'Plain'];
  const bySymbol = new Map(names.slice(0, 36).map((s, i) => [s, [values[i % 4], `I${i % 5}`]]));
  return screen({ sample: { symbols: 40, years: 2, seed: 3 }, groups: { file: 'g.csv', columns: ['sector', 'industry'], bySymbol }, ...extra });
}

test('every format carries the group fields and the summary, with the file\'s text escaped for it', async () => {
  const result = await groupedScreen({ top: 0 });
  const table = render(result, 'table', { ...result.settings.view, top: 0 });
  assert.ok(!table.includes('\x1b') && !table.includes('\u202e'), 'no raw control characters in the table');
  assert.match(table, /^Symbol {2}sector +RS /m);
  assert.match(table, /\nGroups by sector \(5 groups; Group RS is the median RS of a group's rated symbols\):\n {2}Rank {2}sector/);
  assert.ok(table.includes('Red\\e[31m\\u202e'));

  const doc = JSON.parse(render(result, 'json'));
  assert.equal(doc.groupBy, 'sector');
  assert.deepEqual(doc.groups, result.groups.list);
  assert.deepEqual(doc.groups.map((g) => g.group).sort(), [...Object.values(HOSTILE), 'Plain', '-'].sort());
  const row = doc.rated[0];
  assert.deepEqual(Object.keys(row).slice(-5), ['sector', 'industry', 'groupRating', 'groupRank', 'record']);
  for (const r of [...doc.rated, ...doc.notRated]) {
    const g = doc.groups.find((x) => x.group === (r.sector ?? '-'));
    assert.equal(r.groupRating, g.groupRating, r.symbol);
    assert.equal(r.groupRank, g.groupRank, r.symbol);
  }

  const csv = render(result, 'csv').split('\n');
  assert.equal(csv[0], [...CSV_COLUMNS, 'sector', 'industry', 'groupRating', 'groupRank'].join(','));
  assert.ok(csv.some((l) => l.includes(',"\'=HYPERLINK(""x"",""y"")",')), 'a formula is defused and quoted');
  assert.ok(!csv.join('\n').includes('\x1b'));

  const lines = render(result, 'jsonl').trim().split('\n').map((l) => JSON.parse(l));
  const groupLines = lines.filter((l) => l.kind === 'group');
  assert.deepEqual(groupLines.map(({ kind, groupBy, ...g }) => g), doc.groups);
  assert.ok(groupLines.every((l) => l.groupBy === 'sector' && l.rated === undefined));

  const page = render(result, 'html', { ...result.settings.view, top: 5 }, { chartYears: 1 });
  assert.ok(!page.includes('<script>alert(1)'));
  assert.ok(page.includes('&lt;script&gt;alert(1)&lt;/script&gt;'));
  assert.match(page, /<details class="list" id="groups" open><summary>Groups by sector \(5 groups;/);
  assert.match(page, /<th scope="col" data-key="sector" aria-sort="none"><button type="button">sector<\/button><\/th>/);
});

test('--sort takes a group column, groupRating and groupRank (low to high); screen() refuses one the groups do not have', async () => {
  const byRank = await groupedScreen({ sort: { key: 'groupRank', direction: null } });
  const ranks = byRank.rated.map((r) => r.groupRank);
  const { selectRows } = require('../../../lib/screen/report/render.js');
  const shown = selectRows(byRank, byRank.settings.view);
  assert.deepEqual(shown.map((r) => r.groupRank), [...ranks].sort((a, b) => a - b));
  const bySector = selectRows(byRank, { sort: { key: 'sector', direction: 'desc' } }).map((r) => r.groups.sector);
  // Symbols without a sector come last in either direction.
  const named = bySector.filter((v) => v !== null);
  assert.deepEqual(bySector, [...named.sort().reverse(), ...bySector.filter((v) => v === null)]);
  assert.ok(bySector.includes(null));
  await assert.rejects(groupedScreen({ sort: { key: 'country', direction: null } }), /^RangeError: screen: sort needs a column \(symbol, .*, sector, industry, groupRating, groupRank, rs\), optionally with :asc or :desc, got "country"$/);
  const previous = { file: 'p', format: 'json', symbols: [] };
  // The change follows from the rows shown: it cannot order them.
  await assert.rejects(groupedScreen({ previous, sort: { key: 'change', direction: null } }), (err) => err instanceof RangeError
    && /^screen: sort needs a column \(.*\), optionally with :asc or :desc, got "change"/.test(err.message) && !/, change,/.test(err.message));
  const byChangeColumns = await groupedScreen({ previous, columns: ['symbol', 'CHANGE', 'sector'] });
  assert.deepEqual(byChangeColumns.settings.view.columns, ['symbol', 'change', 'sector']);
  await assert.rejects(screen({ sample: { symbols: 5 }, sort: { key: 'groupRank', direction: null } }), RangeError);
  await assert.rejects(screen({ sample: { symbols: 5 }, groups: { columns: ['close'], bySymbol: new Map() } }), /screen: groups must be/);
  await assert.rejects(screen({ sample: { symbols: 5 }, groups: { columns: 'sector', bySymbol: new Map() } }), TypeError);
});

test('without groups no report changes: no group fields, columns or sections', async () => {
  const plain = await screen({ sample: { symbols: 40, years: 2, seed: 3 } });
  assert.equal(plain.groups, undefined);
  const doc = JSON.parse(render(plain, 'json'));
  assert.ok(!('groups' in doc) && !('groupBy' in doc));
  assert.ok(!('groupRank' in doc.rated[0]));
  assert.ok(!render(plain, 'table').includes('Groups by'));
});
