'use strict';
// The HTML report as text: per-bar lines that end at the record's values,
// a page that refers to nothing outside itself, input text that never
// becomes markup, and inlined scripts that cannot end their element early.

// The screens' caches go to a temporary folder, not the user's.
require('../support/cache-dir');

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const reference = require('../support/reference/record');
const { sampleBars } = require('../../../lib/screen/inputs/sample');
const { emaPerBar, rsiPerBar } = require('../../../lib/indicator-series');
const { firstShownIndex, exactDecimals } = require('../../../lib/screen/report/html/chart-payload');
const { scriptElementText } = require('../../../lib/screen/report/html/inline');
const { renderHtml } = require('../../../lib/screen/report/html-page');
const { screen } = require('../../../lib/screen/screen');
const { selectRows, selectUnrated, trendText } = require('../../../lib/screen/report/render');
const { render: renderTable } = require('../../../lib/screen/report/table');
const { defaultParams } = require('../../../lib/api');
const { symbolFromFileName } = require('../../../lib/screen/symbols');
const {
  writeHostileUniverse, writeStyledUniverse, HOSTILE_TICKER, HOSTILE_SHORT_FILE, HOSTILE_BROKEN_FILE,
} = require('../support/html-fixtures');
const { posixOnly } = require('../support/platform');

// The hostile folder's file names hold markup.
const MARKUP_NAMES = posixOnly('Windows file names cannot hold <, > or "');

const bin = path.resolve(__dirname, '..', '..', '..', 'bin', 'velmorant');

// `n` closes of the package's series generator.
function walk(n, seed) {
  return sampleBars(n, seed).close;
}

test('per-bar EMA and RSI equal the record kernels at every prefix, bit for bit', () => {
  const cases = [
    { name: 'random walk', values: walk(400, 11) },
    { name: 'flat', values: new Float64Array(40).fill(7) },
    { name: 'rising', values: Float64Array.from({ length: 40 }, (_, i) => 10 + i) },
    { name: 'with a NaN', values: Float64Array.from(walk(60, 3), (v, i) => (i === 30 ? NaN : v)) },
    { name: 'one value', values: Float64Array.of(5) },
    { name: 'empty', values: new Float64Array(0) },
  ];
  const periods = [-1, 0, 1, 2, 14, 50, 200];
  for (const { name, values } of cases) {
    for (const period of periods) {
      const ema = emaPerBar(values, values.length, period);
      const rsi = rsiPerBar(values, values.length, period);
      assert.equal(ema.length, values.length);
      for (let i = 0; i < values.length; i++) {
        assert.ok(Object.is(ema[i], reference.emaSeries(values, i + 1, period)), `${name}: EMA ${period} at ${i}`);
        assert.ok(Object.is(rsi[i], reference.rsiWilder(values, i + 1, period)), `${name}: RSI ${period} at ${i}`);
      }
    }
  }
});

test('the shown window starts two years before the last bar; prices keep their written decimals', () => {
  const dates = Int32Array.of(20200102, 20221230, 20221231, 20230102, 20241231);
  assert.equal(firstShownIndex(dates, 2), 3);
  assert.equal(firstShownIndex(dates, 0), 0);
  assert.equal(firstShownIndex(dates, 10), 0);
  const rows = [
    { values: [12.34, 5.5, 100], most: 4, want: 2 },
    { values: [0.1234, 7], most: 6, want: 4 },
    { values: [1200, 3400], most: 2, want: 0 },
    { values: [1250], most: -1, want: -1 },
    { values: [1 / 3], most: 3, want: 3 },
  ];
  for (const { values, most, want } of rows) {
    assert.equal(exactDecimals([Float64Array.from(values)], 0, values.length, most), want, String(values));
  }
});

test('inlined script text can never close its element, and "<!--" is refused', () => {
  const text = 'var a = "</script><b>"; var b = /<\\/SCRIPT>/; // </Script>';
  const safe = scriptElementText(text, 'a test');
  assert.doesNotMatch(safe, /<\/script/i);
  // eslint-disable-next-line no-new-func
  assert.equal(new Function(`${safe}\nreturn a;`)(), '</script><b>');
  assert.throws(() => scriptElementText('x = 1 <!--y', 'a test'), /<!--/);
});

// The page's data element, parsed.
function pageData(page) {
  return JSON.parse(/<script type="application\/json" id="report-data">([^]*?)<\/script>/.exec(page)[1]);
}

// Markup of the page with the JSON data and the script bodies cut out.
function markupOnly(page) {
  return page.replace(/<script\b[^>]*>[^]*?<\/script>/g, '<script></script>').replace(/<style>[^]*?<\/style>/g, '<style></style>');
}

test('a report of a hostile folder: no network reference, input text only ever as text, charts that end at the records', { skip: MARKUP_NAMES }, async () => {
  const dir = writeHostileUniverse({ symbols: 6, years: 3 });
  try {
    const result = await screen({ paths: [dir], workers: 1 });
    const hostile = result.rated.find((r) => r.symbol.toLowerCase() === HOSTILE_TICKER.toLowerCase());
    assert.ok(hostile, 'the markup ticker is rated');
    assert.ok(result.unrated.some((u) => u.symbol.toLowerCase().includes('img src=x')), 'the markup file name is listed as not rated');
    assert.ok(result.skipped.some((s) => s.file.endsWith(HOSTILE_BROKEN_FILE)), 'the broken markup file is listed as skipped');

    const page = renderHtml(result, { top: 0 }, { strictCharts: true });
    // Nothing that could reach a network: no scheme, no protocol-relative
    // address, no element attribute that loads anything.
    const withoutPolicy = page.replace(/<meta http-equiv="Content-Security-Policy" content="[^"]*">/, '');
    for (const word of ['http:', 'https:', '//', 'ftp:', 'ws:', 'wss:', '@import', 'url(']) {
      assert.ok(!withoutPolicy.toLowerCase().includes(word), `the page holds "${word}"`);
    }
    assert.doesNotMatch(page, /<[a-z][^>]*\s(?:src|href|srcset|action|poster|data)\s*=/i);
    assert.match(page, /<meta http-equiv="Content-Security-Policy" content="default-src &#39;none&#39;;/);

    // The chart library travels with its license notice.
    assert.match(page, /<script>\/\*! uplot [\d.]+ \(MIT License\)\nThe MIT License[^]*?Copyright \(c\)[^]*?Permission is hereby granted/);

    // Exactly three scripts (data, library, page) and the input's markup
    // nowhere as markup.
    assert.equal((page.match(/<script\b/g) || []).length, 3);
    assert.equal((page.match(/<\/script>/g) || []).length, 3);
    const markup = markupOnly(page);
    assert.doesNotMatch(markup, /<(?:img|svg|b)\b|<[a-z][^>]*\son\w+\s*=/i);
    for (const raw of [hostile.symbol, HOSTILE_SHORT_FILE, HOSTILE_BROKEN_FILE]) assert.ok(!page.includes(raw), raw);
    assert.ok(markup.includes('&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;') || markup.includes('&lt;/SCRIPT&gt;'));

    // The data element parses back to the rows shown.
    const json = /<script type="application\/json" id="report-data">([^]*?)<\/script>/.exec(page)[1];
    const data = JSON.parse(json);
    assert.deepEqual(data.rows.map((r) => r.symbol), result.rated.map((r) => r.symbol));
    assert.ok(data.charts.every((c) => !c.note), 'every shown symbol has its chart');
    const k = data.rows.findIndex((r) => r.symbol === hostile.symbol);
    assert.ok(Object.is(data.charts[k].ends.emaC, hostile.record.emaC));

    // The skipped files are listed by the rule of the rows: under --only
    // those named after a listed symbol, none under --only-passing.
    const broken = symbolFromFileName(HOSTILE_BROKEN_FILE);
    const skippedList = (view) => /<details class="list" id="skipped"><summary>([^<]*)<\/summary>/.exec(renderHtml(result, view));
    assert.equal(skippedList({ top: 0 })[1], 'Skipped files (1)');
    assert.equal(skippedList({ only: [hostile.symbol] }), null);
    assert.equal(skippedList({ only: [hostile.symbol, broken] })[1], 'Skipped files (1)');
    assert.equal(skippedList({ onlyPassing: true }), null);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('chart data covers only the shown symbols and, by default, their last two years', async () => {
  const result = await screen({ sample: { symbols: 30, years: 6, seed: 2 }, workers: 1 });
  const data = (page) => JSON.parse(/id="report-data">([^]*?)<\/script>/.exec(page)[1]);
  const top = data(renderHtml(result, { top: 5 }, { strictCharts: true }));
  assert.equal(top.rows.length, 5);
  assert.equal(top.charts.length, 5);
  for (const c of top.charts) {
    assert.ok(c.days.count >= 500 && c.days.count <= 524, `${c.days.count} bars shown`);
    assert.ok(c.open !== null, 'the sample has opens: candles');
  }
  const all = data(renderHtml(result, { top: 1 }, { strictCharts: true, chartYears: 0 }));
  assert.equal(all.charts[0].days.count, result.rated[0].bars);
});

test('the page carries --where, the fields its Where box can name, and any other field the expression reads', async () => {
  const { whereFields } = require('../../../lib/screen/report/where-fields.js');
  const { columnCatalogue } = require('../../../lib/screen/report/columns.js');
  const WHERE_FIELDS = whereFields(columnCatalogue());
  const result = await screen({ sample: { symbols: 30, years: 2, seed: 2 }, workers: 1 });
  const data = (page) => JSON.parse(/id="report-data">([^]*?)<\/script>/.exec(page)[1]);
  const plain = data(renderHtml(result, { top: 0 }));
  assert.equal(plain.where, null);
  assert.equal(plain.rows.length, result.rated.length);
  // Every field of the box is in every row, with the type of the field.
  assert.ok(!plain.whereFields.some((f) => f.name === 'checks'));
  for (const f of plain.whereFields) {
    assert.equal(f.type, WHERE_FIELDS.get(f.name).type, f.name);
    assert.ok(plain.rows.every((r) => f.name in r), f.name);
  }
  assert.ok(plain.whereFields.some((f) => f.name === 'rsiDaily') && !plain.whereFields.some((f) => f.name === 'firstDate'));

  const where = 'firstDate >= "2000-01-01" and rsiDaily > 50';
  const page = renderHtml(result, { top: 0, where });
  const filtered = data(page);
  const expected = result.rated.filter((r) => r.firstDate >= '2000-01-01' && r.record.rsiDaily > 50);
  assert.equal(filtered.where, where);
  assert.deepEqual(filtered.rows.map((r) => r.symbol), expected.map((r) => r.symbol));
  assert.deepEqual(filtered.rows.map((r) => r.firstDate), expected.map((r) => r.firstDate));
  assert.ok(filtered.whereFields.some((f) => f.name === 'firstDate' && f.type === 'text'));
  assert.match(page, new RegExp(`where: ${expected.length} of ${result.rated.length} rated symbols pass, ${expected.length} shown</p>`));
  // The page's script holds where.js, and the policy still names its hash.
  assert.match(page, /var velmorantWhere = \(function \(module\) \{/);
  assert.equal((page.match(/<script\b/g) || []).length, 3);
});

test('velmorant screen --format html writes the page to stdout', () => {
  const r = spawnSync(process.execPath, [bin, 'screen', '--format', 'html', '--sample-symbols', '20', '--sample-years', '2', '--top', '3'], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  assert.match(r.stdout, /^<!DOCTYPE html>/);
  assert.equal((r.stdout.match(/<tr data-row=/g) || []).length, 3);
});

test('a file changed after the screen gets a note instead of a chart, and strict rendering refuses it', { skip: MARKUP_NAMES }, async () => {
  const dir = writeHostileUniverse({ symbols: 3, years: 2 });
  try {
    const result = await screen({ paths: [dir], workers: 1 });
    const victim = result.rated[0];
    const file = path.join(dir, `${victim.symbol}.csv`);
    const lines = fs.readFileSync(file, 'utf8').trimEnd().split('\n');
    const cells = lines[lines.length - 1].split(',');
    cells[4] = String(Number(cells[4]) + 0.01);
    lines[lines.length - 1] = cells.join(',');
    fs.writeFileSync(file, `${lines.join('\n')}\n`);

    const page = renderHtml(result, { top: 0 });
    const data = JSON.parse(/id="report-data">([^]*?)<\/script>/.exec(page)[1]);
    assert.match(data.charts[0].note, /do not reproduce the record \(lastClose, emaA, emaB, emaC, rsiDaily\)/);
    assert.ok(data.charts.slice(1).every((c) => !c.note));
    assert.throws(() => renderHtml(result, { top: 0 }, { strictCharts: true }), new RegExp(`^Error: ${victim.symbol}: no chart`));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the report draws every shown chart under every setting of the screen, and lists what its filters keep', async () => {
  const adjusted = { adjusted: true };
  const mdyAdjusted = { dates: 'mdy', adjusted: true };
  const cases = [
    { name: 'Adj Close', style: adjusted, options: {} },
    { name: '--raw', style: adjusted, options: { raw: true } },
    { name: '--date-format mdy', style: { dates: 'mdy' }, options: { dateFormat: 'mdy' } },
    { name: '--date-format dmy', style: { dates: 'dmy' }, options: { dateFormat: 'dmy' } },
    { name: '--params', style: {}, options: { params: defaultParams({ emaPeriodA: 20, emaPeriodB: 60, highWindow: 120, rsiPeriod: 9 }) } },
    { name: '--only', style: {}, options: {}, only: (all) => [all.rated[3].symbol, all.unrated[0].symbol, all.rated[1].symbol] },
    { name: '--only-passing', style: {}, options: { onlyPassing: true } },
    { name: '--min-value and --top', style: {}, options: { minValue: 1e5, top: 3 } },
    { name: 'a long file in parts, --raw, mdy', style: mdyAdjusted, oneFile: true, options: { raw: true, dateFormat: 'mdy', partBytes: 20000, workers: 2 } },
    { name: 'a quoted long file in parts (read whole by the merge)', style: { ...mdyAdjusted, quoted: true }, oneFile: true, options: { dateFormat: 'mdy', partBytes: 20000, workers: 2 } },
    { name: 'the sample', sample: { symbols: 30, years: 3, seed: 5 }, options: { top: 12 } },
  ];
  let failedNamed = 0;
  for (const c of cases) {
    const dir = c.sample ? null : writeStyledUniverse({ style: c.style, oneFile: c.oneFile });
    try {
      let options = { ...(dir ? { paths: [dir] } : { sample: c.sample }), workers: 1, ...c.options };
      if (c.only) {
        const all = await screen(options);
        options = { ...options, only: c.only(all) };
      }
      const result = await screen(options);
      assert.deepEqual(result.skipped, [], c.name);
      if (c.oneFile) assert.ok(result.stats.parts > 5, `${c.name}: ${result.stats.parts} parts`);
      const rows = selectRows(result, result.settings.view);
      assert.ok(rows.length > 0, `${c.name}: rows shown`);
      const page = renderHtml(result, undefined, { strictCharts: true });
      const data = pageData(page);
      assert.deepEqual(data.rows.map((r) => r.symbol), rows.map((r) => r.symbol), c.name);
      assert.equal(data.charts.length, rows.length, c.name);
      data.charts.forEach((chart, i) => {
        assert.equal(chart.note, undefined, `${c.name}: ${rows[i].symbol}`);
        assert.ok(chart.days.count > 0 && chart.close.length === chart.days.count, `${c.name}: ${rows[i].symbol} has its series`);
        assert.ok(Object.is(chart.ends.close, rows[i].record.lastClose) && Object.is(chart.ends.emaA, rows[i].record.emaA), c.name);
      });
      // The page's Trend column is the text table's, from the same checks.
      const trends = [...page.matchAll(/<td class="trend">([^<]*)<\/td>/g)].map((m) => m[1].replace(/&lt;/g, '<'));
      assert.deepEqual(trends, rows.map((r) => trendText(result, r)), c.name);
      failedNamed += trends.filter((t) => /^- \S/.test(t)).length;
      assert.equal(data.params.emaPeriodA, result.settings.params[4], c.name);
      assert.match(data.checks[0].label, new RegExp(`^Close above EMA${result.settings.params[4]}$`), c.name);
      // The Not rated list keeps what the rated rows keep.
      const notRated = selectUnrated(result, result.settings.view).map((u) => u.symbol);
      const listed = /<details class="list" id="not-rated">[^]*?<\/details>/.exec(page);
      assert.equal(listed === null, notRated.length === 0, c.name);
      if (listed) assert.equal((listed[0].match(/<tr><td>/g) || []).length, notRated.length, c.name);
      if (c.only) {
        assert.deepEqual(rows.map((r) => r.symbol), [result.rated[1].symbol, result.rated[3].symbol]);
        assert.deepEqual(notRated, [options.only[1]]);
      }
      if (c.options.onlyPassing) assert.ok(rows.every((r) => r.passes) && notRated.length === 0);
    } finally {
      if (dir) fs.rmSync(dir, { recursive: true, force: true });
    }
  }
  assert.ok(failedNamed > 10, `${failedNamed} Trend cells name the checks that failed`);
});

test('velmorant screen --format html reads the charts with the run\'s own --raw and --date-format', () => {
  const dir = writeStyledUniverse({ style: { dates: 'dmy', adjusted: true } });
  try {
    const r = spawnSync(process.execPath, [bin, 'screen', dir, '--raw', '--date-format', 'dmy', '--format', 'html', '--no-progress'], { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    const data = pageData(r.stdout);
    assert.ok(data.charts.length > 0);
    assert.deepEqual(data.charts.filter((c) => c.note), []);
    const table = spawnSync(process.execPath, [bin, 'screen', dir, '--raw', '--date-format', 'dmy', '--format', 'json', '--no-progress'], { encoding: 'utf8' });
    assert.deepEqual(data.rows.map((x) => x.close), JSON.parse(table.stdout).rated.map((x) => x.close));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the page marks a row with warnings and keeps their texts for its panel; the text table lists them under itself', async () => {
  const result = await screen({ sample: { symbols: 12, years: 2, seed: 3 }, workers: 1 });
  const [a, b] = result.rated;
  a.warnings = ['possible unadjusted split on 2024-06-03 (close 40.1 after 80.3)', '<b>bar</b> & "high" a hair below its close'];
  b.warnings = [];
  const page = renderHtml(result, { top: 3 }, { strictCharts: true });
  const data = pageData(page);
  assert.deepEqual(data.rows[0].warnings, a.warnings);
  assert.equal(data.rows[1].warnings, undefined);
  assert.match(page, new RegExp(`<tr data-row="0"><td class="warned" title="2 warnings: see the panel">${a.symbol}</td>`));
  assert.match(page, new RegExp(`<tr data-row="1"><td>${b.symbol}</td>`));
  assert.ok(!markupOnly(page).includes('<b>bar'), 'warning text is data, not markup');
  // The text table lists the same warnings under itself, as text.
  const text = renderTable(result, { top: 3 });
  assert.match(text, new RegExp(`^Warnings \\(1 symbol\\):\n {2}${a.symbol} {2}possible unadjusted split on 2024-06-03 \\(close 40\\.1 after 80\\.3\\)\n {2,}<b>bar</b> & "high" a hair below its close$`, 'm'));
});
