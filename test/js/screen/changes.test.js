'use strict';
// What changed since an earlier screen (--diff): reading the earlier JSON
// or JSON Lines output (or refusing it, at its line), each shown row's
// change against a plain re-computation, the dropped symbols with why, and
// how each format shows them.

const test = require('node:test');
const assert = require('node:assert/strict');

const { parsePreviousScreen } = require('../../../lib/screen/inputs/previous-screen.js');
const { compareWithPrevious } = require('../../../lib/screen/report/changes.js');
const { render, selectRows } = require('../../../lib/screen/report/render.js');
const { screen } = require('../../../lib/screen/screen.js');
const { CSV_COLUMNS } = require('../../../lib/screen/report/csv.js');
const { seededRandom } = require('../support/helpers.js');

let result; // the built-in sample, 40 symbols: JPSS is not rated (short history)
test.before(async () => {
  result = await screen({ sample: { symbols: 40, years: 2, seed: 3 } });
  assert.deepEqual(result.unrated.map((u) => [u.symbol, u.status]), [['JPSS', 'SHORT_HISTORY']]);
});

const WHAT = "a screen's JSON or JSON Lines output (--format json or jsonl)";

test('an earlier output that is not a screen\'s is refused with the file and, for JSON Lines, the line', () => {
  const cases = [
    ['[1, 2]', `p: JSON, but not ${WHAT}`],
    ['"text"', `p: JSON, but not ${WHAT}`],
    ['{"a": 1}', `p: a JSON document, but not ${WHAT}: it has no "rated" and "notRated" lists`],
    ['{\n  "rated": [],\n  "notRated": {}\n}\n', `p: a JSON document, but not ${WHAT}: it has no "rated" and "notRated" lists`],
    ['{\n  "rated": [{"symbol": "A"}, {"rating": 5}],\n  "notRated": []\n}\n', `p: rated[1] has no symbol: not ${WHAT}`],
    ['{\n  "rated": [{"symbol": "a.us"}, {"symbol": "A"}],\n  "notRated": []\n}\n', "p: symbol A is listed twice (rated[0] and rated[1]): not one screen's output"],
    ['{\n  "rated": [\n', 'p: not valid JSON: the document ends before it is complete'],
    ['{"rated":true,"symbol":"A"}\n{"rated":true,"symbol":"B"\n', `p line 2: not a JSON object: not ${WHAT}`],
    ['{"rated":true,"symbol":"A"}\n\n[3]\n', `p line 3: not a JSON object: not ${WHAT}`],
    ['{"rated":true,"symbol":"A"}\n{"symbol":"B"}\n', `p line 2: a JSON object without "rated" and "symbol": not a line of ${WHAT}`],
    ['{"rated":true,"symbol":"B"}\n{"rated":"yes","symbol":"A"}\n', `p line 2: a JSON object without "rated" and "symbol": not a line of ${WHAT}`],
    ['{"rated":true,"symbol":" "}\n', `p line 1: a JSON object without "rated" and "symbol": not a line of ${WHAT}`],
    ['{"rated":true,"symbol":"A"}\r\n{"rated":false,"symbol":"B"}\r\n{"rated":true,"symbol":"a"}\r\n', "p line 3: symbol A is listed twice (lines 1 and 3): not one screen's output"],
    ['Symbol,Date,Close\nA,2024-01-02,10\n', `p line 1: not a JSON object: not ${WHAT}`],
  ];
  for (const [text, message] of cases) {
    assert.throws(() => parsePreviousScreen(text, 'p'), (err) => {
      assert.equal(err.name, 'InputError', text);
      assert.equal(err.message, message, text);
      return true;
    });
  }
});

test('an earlier JSON or JSON Lines output gives the symbols it showed, in order; an empty file showed none', () => {
  const view = { top: 12, sort: { key: 'rsiDaily', direction: null } };
  const shown = selectRows(result, view).map((r) => r.symbol);
  for (const format of ['json', 'jsonl']) {
    const previous = parsePreviousScreen(render(result, format, view), `earlier.${format}`);
    assert.deepEqual(previous, { file: `earlier.${format}`, format, symbols: shown });
  }
  const jsonl = [
    '{"rated":true,"symbol":"b"}',
    '{"rated":false,"symbol":"C","status":"STALE"}',
    '{"kind":"group","group":"Tech","rated":3}',
    '{"kind":"dropped","symbol":"D"}',
    '',
    '{"rated":true,"symbol":"a.us"}',
  ].join('\n');
  assert.deepEqual(parsePreviousScreen(jsonl, 'p').symbols, ['B', 'A']);
  assert.deepEqual(parsePreviousScreen('{"rated":true,"symbol":"X"}', 'p'), { file: 'p', format: 'jsonl', symbols: ['X'] });
  assert.deepEqual(parsePreviousScreen(' \n', 'p'), { file: 'p', format: 'jsonl', symbols: [] });
});

// Each shown row's change worked out plainly from the two lists.
function referenceChange(before, now, symbol) {
  const was = before.indexOf(symbol);
  const is = now.indexOf(symbol);
  if (was < 0) return 'new';
  if (was === is) return 'same';
  return was > is ? `up ${was - is}` : `down ${is - was}`;
}

test('each shown row\'s change is its move in the shown list, against a plain re-computation', () => {
  const random = seededRandom(5);
  const all = result.rated.map((r) => r.symbol);
  const sorts = [null, { key: 'rsiDaily', direction: null }, { key: 'symbol', direction: 'desc' }, { key: 'adx', direction: 'asc' }];
  for (let round = 0; round < 50; round++) {
    const before = all.filter(() => random() < 0.6).sort(() => random() - 0.5);
    const view = { top: random.int(0, 30), onlyPassing: random() < 0.3, sort: random.pick(sorts) };
    const rows = selectRows(result, view);
    const now = rows.map((r) => r.symbol);
    const changes = compareWithPrevious(result, rows, { file: 'p', format: 'json', symbols: before }, view);
    for (const r of rows) assert.equal(changes.changeOf.get(r), referenceChange(before, now, r.symbol), r.symbol);
    assert.deepEqual(changes.dropped.map((d) => d.symbol), before.filter((s) => !now.includes(s)));
    for (const d of changes.dropped) assert.equal(d.previousPosition, before.indexOf(d.symbol) + 1);
    const counts = { new: 0, up: 0, down: 0, same: 0 };
    for (const r of rows) counts[referenceChange(before, now, r.symbol).split(' ')[0]]++;
    assert.deepEqual(changes.counts, { shownBefore: before.length, ...counts, dropped: changes.dropped.length });
  }
});

test('a symbol shown before and not now is dropped as no longer passing (naming the filter), not rated, or missing', () => {
  const byRating = result.rated;
  const failing = byRating.find((r) => !r.passes);
  const thin = byRating.filter((r) => r.passes).sort((a, b) => a.avgValue - b.avgValue)[0];
  const minValue = thin.avgValue * 1.5;
  const view = { onlyPassing: true, minValue, top: 3 };
  const kept = selectRows(result, { onlyPassing: true, minValue });
  const cut = kept[3];
  const only = { only: byRating.slice(0, 5).map((r) => r.symbol) };
  const previous = { file: 'p', format: 'json', symbols: [failing.symbol, 'JPSS', thin.symbol, 'GONE', cut.symbol, kept[0].symbol] };
  const rows = selectRows(result, view);
  const { dropped } = compareWithPrevious(result, rows, previous, view);
  const failed = require('../../../lib/screen/report/render.js').failedChecks(result, failing).map((c) => c.short).join(', ');
  const human = require('../../../lib/screen/report/render.js').humanValue;
  assert.deepEqual(dropped, [
    { symbol: failing.symbol, previousPosition: 1, reason: 'no longer passing', status: null, detail: `fails the trend filter (${failed}) under --only-passing` },
    { symbol: 'JPSS', previousPosition: 2, reason: 'not rated', status: 'SHORT_HISTORY', detail: result.unrated[0].reason },
    { symbol: thin.symbol, previousPosition: 3, reason: 'no longer passing', status: null, detail: `average traded value ${human(thin.avgValue)}, below --min-value ${human(minValue)}` },
    { symbol: 'GONE', previousPosition: 4, reason: 'missing', status: null, detail: 'not in the universe' },
    { symbol: cut.symbol, previousPosition: 5, reason: 'no longer passing', status: null, detail: 'below --top 3 (place 4 now)' },
  ]);
  const outside = byRating[10];
  const onlyDropped = compareWithPrevious(result, selectRows(result, only), { file: 'p', format: 'json', symbols: [outside.symbol] }, only).dropped;
  assert.equal(onlyDropped[0].detail, 'not among the --only and --watchlist symbols');
  const where = { where: 'rsiDaily > 200' };
  const whereDropped = compareWithPrevious(result, selectRows(result, where), { file: 'p', format: 'json', symbols: [outside.symbol] }, where).dropped;
  assert.equal(whereDropped[0].detail, 'does not pass --where rsiDaily > 200');
});

test('every format shows the changes: a table section, JSON diff and dropped, JSON Lines lines, a CSV column, marked rows on the page', async () => {
  const view = { top: 4 };
  const shown = selectRows(result, view).map((r) => r.symbol);
  const previous = { file: 'old\x1b[2J.json', format: 'json', symbols: [shown[1], shown[0], 'JPSS', shown[3], '<B>X'] };
  const compared = await screen({ sample: { symbols: 40, years: 2, seed: 3 }, top: 4, previous });
  assert.deepEqual(selectRows(compared, compared.settings.view).map((r) => r.symbol), shown);

  const table = render(compared, 'table');
  assert.match(table, /^Symbol {2}Change {2}RS /m);
  assert.ok(table.includes('Changes since old\\e[2J.json (5 rows shown there): 1 new, 1 up, 1 down, 1 same, 2 dropped\nDropped (2):\n'));
  assert.match(table, /\n {2}JPSS {2}was 3 {2}not rated: SHORT_HISTORY, short history: /);
  assert.match(table, /\n {2}<B>X {2}was 5 {2}missing: not in the universe\n/);
  assert.ok(!table.includes('\x1b'));

  const doc = JSON.parse(render(compared, 'json'));
  assert.deepEqual(doc.rated.map((r) => r.change), ['up 1', 'down 1', 'new', 'same']);
  assert.deepEqual(doc.diff, { file: previous.file, format: 'json', shownBefore: 5, new: 1, up: 1, down: 1, same: 1, dropped: 2 });
  assert.deepEqual(doc.dropped.map((d) => [d.symbol, d.reason]), [['JPSS', 'not rated'], ['<B>X', 'missing']]);
  assert.ok(doc.notRated.every((u) => !('change' in u)));

  const lines = render(compared, 'jsonl').trim().split('\n').map((l) => JSON.parse(l));
  assert.deepEqual(lines.filter((l) => l.rated).map((l) => l.change), ['up 1', 'down 1', 'new', 'same']);
  assert.deepEqual(lines.filter((l) => l.kind === 'dropped').map(({ kind, ...d }) => d), doc.dropped);
  // An output with its dropped lines reads back as what it showed.
  assert.deepEqual(parsePreviousScreen(render(compared, 'jsonl'), 'p').symbols, shown);

  const csv = render(compared, 'csv').trim().split('\n');
  assert.equal(csv[0], [...CSV_COLUMNS, 'change'].join(','));
  assert.deepEqual(csv.slice(1, 5).map((l) => l.split(',').pop()), ['up 1', 'down 1', 'new', 'same']);
  // JPSS, not rated now, is listed as such with its change; <B>X follows
  // with why it was dropped.
  assert.deepEqual(csv.slice(5).map((l) => [l.split(',')[0], l.split(',').pop()]), [['JPSS', 'dropped'], ['<B>X', 'dropped']]);
  assert.match(csv[6], /^<B>X,,(,)+missing: not in the universe,(,)+dropped$/);

  const page = render(compared, 'html', compared.settings.view, { chartYears: 1 });
  assert.match(page, /<td class="change up">up 1<\/td>/);
  assert.match(page, /<td class="change new">new<\/td>/);
  assert.match(page, /<details class="list" id="dropped" open><summary>Changes since old\x1b\[2J\.json \(5 rows shown there\)/);
  assert.ok(page.includes('<tr class="dropped"><td>&lt;B&gt;X</td><td class="num">5</td><td>missing</td><td>not in the universe</td></tr>'));
  assert.ok(page.includes('#ranked td.change.new'), 'the marks\' styles are on the page');
  const plainPage = render(result, 'html', view, { chartYears: 1 });
  assert.ok(!plainPage.includes('#ranked td.change.new') && !plainPage.includes('id="dropped"'));
});
