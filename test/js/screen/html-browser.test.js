'use strict';
// The HTML report in a real browser: Debian's Chromium, driven by
// puppeteer-core, opens generated reports from file:// with every network
// request refused. Where no Chromium (or no puppeteer-core) is found these
// tests are skipped, and say so.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { screen } = require('../../../lib/screen/screen');
const { renderHtml } = require('../../../lib/screen/report/html-page');
const { chartSeries } = require('../../../lib/screen/report/chart-series');
const { barsForShownRows } = require('../../../lib/screen/report/chart-bars');
const { describeRow } = require('../../../lib/screen/report/render');
const { priceText, pairTexts, axisTexts } = require('../../../lib/screen/report/price-text');
const { rsLineSeries, benchmarkFields } = require('../../../lib/screen/run/benchmark');
const { FIELD } = require('../../../lib/screen/run/fields');
const {
  writeHostileUniverse, writeStyledUniverse, writeBenchmarkUniverse, HOSTILE_TICKER, HOSTILE_SHORT_FILE, HOSTILE_BROKEN_FILE,
} = require('../support/html-fixtures');
const { posixOnly } = require('../support/platform');

// The browser is not what the sanitizer pass checks: it starts without a
// preloaded sanitizer runtime and its settings, which would otherwise reach
// Chromium's launcher script and every process it starts.
function browserEnv() {
  const env = { ...process.env };
  for (const name of ['LD_PRELOAD', 'ASAN_OPTIONS', 'LSAN_OPTIONS', 'UBSAN_OPTIONS']) delete env[name];
  return env;
}

const CHROMIUM_PATHS = [process.env.VELMORANT_CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'].filter(Boolean);
const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

function findChromium() {
  return CHROMIUM_PATHS.find((file) => {
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return true;
    } catch {
      return false;
    }
  });
}

function loadPuppeteer() {
  try {
    return require('puppeteer-core');
  } catch {
    return null;
  }
}

const onWindows = posixOnly("they drive Debian's Chromium, a Linux program");
const chromium = onWindows ? null : findChromium();
const puppeteer = chromium ? loadPuppeteer() : null;
const skip = onWindows || (!chromium
  ? `no Chromium found (looked for ${CHROMIUM_PATHS.join(', ')}); install the chromium package to run them`
  : puppeteer === null ? 'puppeteer-core is not installed (npm install runs with devDependencies)' : false);
if (skip) process.stderr.write(`velmorant: HTML report browser tests skipped: ${skip}\n`);

// Opens a report with every request but the file's own refused, and
// records console errors, page errors, dialogs and refused requests.
async function openReport(browser, file, { width = 1000, height = 900, dark = false } = {}) {
  const page = await browser.newPage();
  const url = `file://${file}`;
  const seen = { errors: [], requests: [], dialogs: [] };
  page.on('console', (m) => { if (m.type() === 'error') seen.errors.push(m.text()); });
  page.on('pageerror', (e) => seen.errors.push(String(e && e.message)));
  page.on('dialog', async (d) => { seen.dialogs.push(d.message()); await d.dismiss(); });
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    if (r.url() === url) r.continue();
    else {
      seen.requests.push(r.url());
      r.abort();
    }
  });
  await page.setViewport({ width, height });
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: dark ? 'dark' : 'light' }]);
  const started = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.velmorantReport && window.velmorantReport.chartData() !== null);
  seen.openMs = Date.now() - started;
  seen.timing = await page.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    return { domReady: Math.round(nav.domContentLoadedEventEnd), load: Math.round(nav.loadEventEnd) };
  });
  return { page, seen };
}

function assertClean(seen) {
  assert.deepEqual(seen.errors, [], 'console errors');
  assert.deepEqual(seen.requests, [], 'requests beyond the file');
  assert.deepEqual(seen.dialogs, [], 'dialogs');
}

// Share of a chart's canvas pixels that something was drawn on.
function drawnShare(page, selector) {
  return page.$eval(selector, (box) => {
    const canvas = box.querySelector('canvas');
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let drawn = 0;
    for (let i = 3; i < data.length; i += 4) if (data[i] > 0) drawn++;
    return drawn / (canvas.width * canvas.height);
  });
}

function tableSymbols(page) {
  return page.$$eval('#ranked tbody tr:not([hidden])', (trs) => trs.map((tr) => tr.cells[0].textContent));
}

function columnNumbers(page, col) {
  return page.$$eval('#ranked tbody tr', (trs, c) => trs.map((tr) => parseFloat(tr.cells[c].textContent)), col);
}

describe('HTML report in Chromium', { skip }, () => {
  let tmp;
  let browser;
  let folder;
  let sample;
  let magnitudes;
  let benchmarked;

  before(async () => {
    tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-browser-'));
    const dir = writeHostileUniverse({ symbols: 10, years: 3 });
    try {
      const result = await screen({ paths: [dir], workers: 1 });
      folder = { result, file: path.join(tmp, 'folder.html') };
      fs.writeFileSync(folder.file, renderHtml(result, { top: 0 }, { strictCharts: true }));
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
    // Penny stocks (1e-6 of the sample's prices), prices in the hundred
    // thousands and the millions (1e4, 1e5) and plain ones, with month-first dates and an Adj Close column,
    // screened with --raw and --date-format mdy. 501 bars: the date axis
    // has a tick on the last bar, at the chart's right edge.
    const magDir = writeStyledUniverse({ symbols: 9, bars: 501, scales: [1e-6, 1e4, 1, 1e5], style: { dates: 'mdy', adjusted: true } });
    try {
      const result = await screen({ paths: [magDir], raw: true, dateFormat: 'mdy', workers: 1 });
      result.rated[0].warnings = ['possible unadjusted split: close 40.1 on 2024-06-03 after 80.3', '<b>a bar</b> & its "high"'];
      magnitudes = { result, file: path.join(tmp, 'magnitudes.html') };
      fs.writeFileSync(magnitudes.file, renderHtml(result, undefined, { strictCharts: true }));
    } finally {
      fs.rmSync(magDir, { recursive: true, force: true });
    }
    const benchDir = writeBenchmarkUniverse();
    try {
      const result = await screen({ paths: [benchDir], benchmark: 'index', workers: 1 });
      benchmarked = { result, file: path.join(tmp, 'benchmark.html') };
      fs.writeFileSync(benchmarked.file, renderHtml(result, { top: 0 }, { strictCharts: true }));
      benchmarked.bars = barsForShownRows(result, result.rated);
    } finally {
      fs.rmSync(benchDir, { recursive: true, force: true });
    }
    const result = await screen({ sample: { symbols: 300, years: 10, seed: 1 } });
    sample = { result, file: path.join(tmp, 'sample.html') };
    fs.writeFileSync(sample.file, renderHtml(result, { top: 0 }, { strictCharts: true }));
    browser = await puppeteer.launch({
      executablePath: chromium,
      env: browserEnv(),
      headless: true,
      args: [...CHROMIUM_FLAGS, `--user-data-dir=${path.join(tmp, 'profile')}`],
    });
  });

  after(async () => {
    if (browser) await browser.close();
    if (tmp) {
      for (const name of ['profile', 'folder.html', 'sample.html', 'magnitudes.html', 'benchmark.html']) fs.rmSync(path.join(tmp, name), { recursive: true, force: true });
      process.stderr.write(`velmorant: HTML report screenshots kept in ${tmp}\n`);
    }
  });

  it('opens offline with no console error, no request and no dialog; the table has every rated symbol', async (t) => {
    for (const report of [folder, sample]) {
      const { page, seen } = await openReport(browser, report.file);
      assertClean(seen);
      assert.deepEqual(await tableSymbols(page), report.result.rated.map((r) => r.symbol));
      const size = fs.statSync(report.file).size;
      t.diagnostic(`${path.basename(report.file)}: ${report.result.rated.length} symbols, ${(size / 1e6).toFixed(2)} MB, open to first chart ${seen.openMs} ms (page's own timing: DOM ready ${seen.timing.domReady} ms, load ${seen.timing.load} ms)`);
      await page.close();
    }
  });

  it('shows hostile file names and tickers as text, never as markup', async () => {
    const { page, seen } = await openReport(browser, folder.file);
    const hostile = folder.result.rated.find((r) => r.symbol.toLowerCase() === HOSTILE_TICKER.toLowerCase());
    const found = await page.evaluate(() => ({
      injected: document.querySelectorAll('img, svg, b, iframe, object, embed').length,
      scripts: document.scripts.length,
      table: Array.from(document.querySelectorAll('#ranked tbody td:first-child'), (td) => td.textContent),
      notRated: document.getElementById('not-rated').textContent,
      skipped: document.getElementById('skipped').textContent,
    }));
    assert.equal(found.injected, 0);
    assert.equal(found.scripts, 3);
    assert.ok(found.table.includes(hostile.symbol));
    assert.ok(found.notRated.includes(folder.result.unrated[0].symbol));
    assert.ok(found.notRated.toLowerCase().includes(HOSTILE_SHORT_FILE.replace(/\.csv$/, '').toLowerCase()));
    assert.ok(found.skipped.includes(HOSTILE_BROKEN_FILE));
    // Selecting it draws its chart and names it as text.
    const k = folder.result.rated.indexOf(hostile);
    await page.click(`#ranked tbody tr[data-row="${k}"]`);
    assert.equal(await page.$eval('#chart-symbol', (h) => h.textContent), hostile.symbol);
    assert.equal(await page.evaluate(() => window.velmorantReport.selectedSymbol()), hostile.symbol);
    assertClean(seen);
    await page.close();
  });

  it('re-sorts on a header click, filters by text, and draws the clicked row\'s chart', async () => {
    const { page, seen } = await openReport(browser, sample.file);
    const symbols = sample.result.rated.map((r) => r.symbol);
    const sorted = symbols.slice().sort();
    await page.click('#ranked th[data-key="symbol"] button');
    assert.deepEqual(await tableSymbols(page), sorted);
    await page.click('#ranked th[data-key="symbol"] button');
    assert.deepEqual(await tableSymbols(page), sorted.slice().reverse());
    await page.click('#ranked th[data-key="close"] button');
    const closes = await columnNumbers(page, 2);
    assert.ok(closes.every((v, i) => i === 0 || closes[i - 1] >= v), 'closes fall down the table');
    assert.equal(await page.$eval('#ranked th[data-key="close"]', (th) => th.getAttribute('aria-sort')), 'descending');

    await page.type('#filter', symbols[3].slice(0, 2).toLowerCase());
    const filtered = await tableSymbols(page);
    assert.ok(filtered.length > 0 && filtered.length < symbols.length);
    assert.ok(filtered.every((s) => s.includes(symbols[3].slice(0, 2))));

    const target = await page.$$eval('#ranked tbody tr:not([hidden])', (trs) => Number(trs[trs.length - 1].dataset.row));
    const before = await page.evaluate(() => window.velmorantReport.selectedSymbol());
    await page.click(`#ranked tbody tr[data-row="${target}"] td:nth-child(3)`);
    const after = await page.evaluate(() => window.velmorantReport.selectedSymbol());
    assert.equal(after, symbols[target]);
    if (symbols[target] !== before) assert.notEqual(after, before);
    assert.equal(await page.$eval('#price-chart', (d) => d.dataset.symbol), symbols[target]);
    assert.ok(await drawnShare(page, '#price-chart') > 0.02, 'price chart drawn');
    assert.ok(await drawnShare(page, '#rsi-chart') > 0.01, 'RSI chart drawn');
    assertClean(seen);
    await page.close();
  });

  it('draws the RS line against the benchmark under the price chart, only for a screen with a benchmark', async () => {
    const { page, seen } = await openReport(browser, benchmarked.file);
    const { result, bars } = benchmarked;
    const bench = result.settings.benchmark;
    assert.equal(await page.$eval('#rs-chart', (d) => d.previousElementSibling.id), 'price-chart');
    for (let k = 0; k < result.rated.length; k += 2) {
      await page.click(`#ranked tbody tr[data-row="${k}"]`);
      const shown = await page.evaluate((row) => {
        const d = window.velmorantReport.chartData();
        const sent = JSON.parse(document.getElementById('report-data').textContent).charts[row].rsLine;
        return { n: d.n, rs: d.rs, step: 10 ** -sent.decimals, label: document.querySelector('#rs-chart .u-legend').textContent };
      }, k);
      const what = result.rated[k].symbol;
      const b = bars[k];
      const exact = rsLineSeries(b.dates, b.close, bench.dates, bench.close, b.dates.length - shown.n);
      let last = -1;
      for (let i = 0; i < shown.n; i++) {
        if (Number.isNaN(exact[i])) {
          assert.equal(shown.rs[i], null, `${what} at ${i}: no shared date`);
          continue;
        }
        assert.ok(Math.abs(shown.rs[i] - exact[i]) <= shown.step * 0.500001, `${what} at ${i}: ${shown.rs[i]} vs ${exact[i]}`);
        last = i;
      }
      assert.ok(shown.rs.includes(null), `${what}: the gaps of the benchmark show`);
      // The line ends exactly at the symbol's rsLine, which the panel
      // beside the chart lists with the other fields.
      const rsLine = result.rated[k].relative[0];
      assert.ok(Object.is(shown.rs[last], rsLine), what);
      assert.ok(Object.is(rsLine, benchmarkFields(b.dates, b.close, bench.dates, bench.close).rsLine), what);
      const listed = await page.$$eval('#benchmark-stats tr', (trs) => trs.map((tr) => [tr.cells[0].textContent, tr.textContent]));
      assert.deepEqual(listed.map(([label]) => label), [
        'RS line', 'RS line at its high', 'Change less INDEX, 63 bars', 'Change less INDEX, 126 bars', 'Change less INDEX, 252 bars',
      ]);
      assert.equal(listed[0][1], `RS line${priceText(rsLine)}`);
      assert.match(shown.label, /RS line vs INDEX/);
      assert.equal(await page.$eval('#rs-chart', (d) => d.hidden), false);
      assert.ok(await drawnShare(page, '#rs-chart') > 0.005, `${what}: RS line drawn`);
      // The three charts' plots line up.
      const axes = await page.evaluate(() => window.velmorantReport.axes().filter((a) => a.axis === 'y'));
      assert.deepEqual(axes.map((a) => a.chart), ['price-chart', 'rsi-chart', 'rs-chart']);
      assert.equal(new Set(axes.map((a) => a.plot.left)).size, 1, `${what}: plots start at one x`);
    }
    assertClean(seen);
    await page.close();
    const plain = await openReport(browser, folder.file);
    assert.equal(await plain.page.$('#rs-chart'), null);
    assert.equal(await plain.page.evaluate(() => 'benchmark' in JSON.parse(document.getElementById('report-data').textContent)), false);
    assertClean(plain.seen);
    await plain.page.close();
  });

  it('filters by a Where expression as one types, shows its errors with carets, and starts from --where', async () => {
    const { page, seen } = await openReport(browser, sample.file);
    const rated = sample.result.rated;
    const symbols = rated.map((r) => r.symbol);
    // The conditions written again in plain JavaScript (NaN fails every
    // comparison, as a missing value does).
    const strong = rated.filter((r) => r.record.rsiDaily > 60 && r.record.adx >= 25).map((r) => r.symbol);
    assert.ok(strong.length > 3 && strong.length < symbols.length, `${strong.length} strong`);
    const state = () => page.evaluate(() => ({
      error: document.getElementById('where-error').hidden ? null : document.getElementById('where-error').textContent,
      invalid: document.getElementById('where').getAttribute('aria-invalid'),
      count: document.getElementById('filter-count').textContent,
    }));

    await page.type('#where', 'rsiDaily > 60 and adx >= 25');
    assert.deepEqual(await tableSymbols(page), strong);
    assert.deepEqual(await state(), { error: null, invalid: 'false', count: `${strong.length} of ${symbols.length} shown` });

    // A mistake shows under the box; the last expression read keeps filtering.
    await page.type('#where', ' and');
    assert.deepEqual(await state(), {
      error: 'expected a value, found the end\nrsiDaily > 60 and adx >= 25 and\n                               ^',
      invalid: 'true',
      count: `${strong.length} of ${symbols.length} shown`,
    });
    assert.deepEqual(await tableSymbols(page), strong);
    await page.type('#where', ' passes');
    const passing = rated.filter((r) => r.record.rsiDaily > 60 && r.record.adx >= 25 && r.passes).map((r) => r.symbol);
    assert.deepEqual(await tableSymbols(page), passing);
    assert.equal((await state()).error, null);

    // With the symbol filter too; then a text comparison, ignoring case.
    const letter = passing[0][0];
    await page.type('#filter', letter.toLowerCase());
    assert.deepEqual(await tableSymbols(page), passing.filter((s) => s.includes(letter)));
    await page.$eval('#filter', (input) => { input.value = ''; input.dispatchEvent(new Event('input')); });
    await page.click('#where', { clickCount: 3 });
    await page.type('#where', `symbol == "${symbols[7].toLowerCase()}" or abs(fromHighPct) < 0.5`);
    const near = rated.filter((r, i) => i === 7 || Math.abs(r.fromHighPct) < 0.5).map((r) => r.symbol);
    assert.deepEqual(await tableSymbols(page), near);

    // The fields beside the record, by name and by alias.
    await page.click('#where', { clickCount: 3 });
    await page.type('#where', 'rs >= 50 and sma50 > sma200 and change21d > 0');
    const trending = rated.filter((r) => r.rating >= 50 && r.fields[FIELD.sma50] > r.fields[FIELD.sma200] && r.fields[FIELD.change21d] > 0)
      .map((r) => r.symbol);
    assert.ok(trending.length > 0 && trending.length < symbols.length, `${trending.length} trending`);
    assert.deepEqual(await tableSymbols(page), trending);

    // Emptied, every row is back; an unknown field never filters.
    await page.click('#where', { clickCount: 3 });
    await page.keyboard.press('Backspace');
    assert.deepEqual(await tableSymbols(page), symbols);
    assert.deepEqual(await state(), { error: null, invalid: 'false', count: '' });
    await page.type('#where', 'rsi > 60');
    assert.deepEqual(await tableSymbols(page), symbols);
    assert.equal((await state()).error, 'unknown field "rsi"; did you mean rsiDaily?\nrsi > 60\n^^^');
    for (const hostile of ['__proto__ > 1', 'constructor > 0', 'toString(1) > 0']) {
      await page.click('#where', { clickCount: 3 });
      await page.type('#where', hostile);
      assert.match((await state()).error, /^unknown field "(?:__proto__|constructor)"|^unknown function "toString"/);
    }
    assertClean(seen);
    await page.close();

    // A page written with --where holds the rows that pass it and starts
    // with the expression in the box.
    const preset = path.join(tmp, 'where.html');
    fs.writeFileSync(preset, renderHtml(sample.result, { top: 0, where: 'rsiDaily > 60 and adx >= 25 and status == "ok"' }));
    const opened = await openReport(browser, preset);
    assert.equal(await opened.page.$eval('#where', (input) => input.value), 'rsiDaily > 60 and adx >= 25 and status == "ok"');
    assert.deepEqual(await tableSymbols(opened.page), strong);
    assert.match(await opened.page.$eval('#summary', (p) => p.textContent), new RegExp(`where: ${strong.length} of ${symbols.length} rated symbols pass, ${strong.length} shown$`));
    await opened.page.click('#where', { clickCount: 3 });
    await opened.page.type('#where', 'adx >= 35');
    assert.deepEqual(await tableSymbols(opened.page), rated.filter((r) => r.record.rsiDaily > 60 && r.record.adx >= 35).map((r) => r.symbol));
    assertClean(opened.seen);
    await opened.page.close();
    fs.rmSync(preset);
  });

  it('ends every line exactly at the record\'s value, within half a step of the exact line before it', async () => {
    const { page, seen } = await openReport(browser, sample.file);
    const rows = sample.result.rated.slice(0, 4);
    const bars = barsForShownRows(sample.result, rows, {});
    for (let k = 0; k < rows.length; k++) {
      await page.click(`#ranked tbody tr[data-row="${k}"]`);
      const shown = await page.evaluate((row) => {
        const d = window.velmorantReport.chartData();
        const sent = JSON.parse(document.getElementById('report-data').textContent).charts[row];
        return {
          n: d.n, close: d.close, open: d.open, emaA: d.emaA, emaB: d.emaB, emaC: d.emaC, rsi: d.rsi,
          priceStep: 10 ** -sent.decimals, lineStep: 10 ** -sent.lineDecimals, rsiStep: 10 ** -sent.rsiDecimals,
        };
      }, k);
      const x = rows[k].record;
      const last = shown.n - 1;
      for (const [name, want] of [['close', x.lastClose], ['emaA', x.emaA], ['emaB', x.emaB], ['emaC', x.emaC], ['rsi', x.rsiDaily]]) {
        assert.ok(Object.is(shown[name][last], want), `${rows[k].symbol} ${name}: ${shown[name][last]} vs ${want}`);
      }
      const full = chartSeries(bars[k], sample.result.params);
      const from = bars[k].dates.length - shown.n;
      for (let i = 0; i < shown.n; i++) {
        for (const [name, exact] of [['close', bars[k].close], ['open', bars[k].open]]) {
          const off = Math.abs(shown[name][i] - exact[from + i]);
          assert.ok(off <= shown.priceStep * 0.500001, `${name} at ${i}: ${shown[name][i]} vs ${exact[from + i]}`);
        }
        for (const name of ['emaA', 'emaB', 'emaC']) {
          const off = Math.abs(shown[name][i] - full[name][from + i]);
          assert.ok(off <= shown.lineStep * 0.500001, `${name} at ${i}: ${shown[name][i]} vs ${full[name][from + i]}`);
        }
        const off = Math.abs(shown.rsi[i] - full.rsiDaily[from + i]);
        assert.ok(off <= shown.rsiStep * 0.500001, `RSI at ${i}: ${shown.rsi[i]} vs ${full.rsiDaily[from + i]}`);
      }
    }
    assertClean(seen);
    await page.close();
  });

  it('writes prices of any magnitude with their digits; axis labels fit, differ, and the last date is whole', async () => {
    const { page, seen } = await openReport(browser, magnitudes.file, { width: 1000, height: 900 });
    // The page writes prices by the screener's own rule: the same texts.
    const values = [0.0001, 0.00018, 0.000176543, 0.6834, 2.845, 412.49, 2104350, 1e7];
    const texts = (v) => [priceText(v), pairTexts(v, v * 1.0001), axisTexts([v, 2 * v, 3 * v], v)];
    const inPage = await page.evaluate((vs) => vs.map((v) => [
      velmorantText.priceText(v), velmorantText.pairTexts(v, v * 1.0001), velmorantText.axisTexts([v, 2 * v, 3 * v], v),
    ]), values);
    assert.deepEqual(inPage, values.map(texts));

    const rows = magnitudes.result.rated;
    const magnitude = rows.map((r) => Math.floor(Math.log10(r.record.lastClose)));
    assert.ok(Math.min(...magnitude) <= -4 && Math.max(...magnitude) >= 6, `closes from 1e${Math.min(...magnitude)} to 1e${Math.max(...magnitude)}`);
    for (let k = 0; k < rows.length; k++) {
      await page.click(`#ranked tbody tr[data-row="${k}"]`);
      const state = await page.evaluate((row) => ({
        axes: window.velmorantReport.axes(),
        cell: document.querySelector(`#ranked tbody tr[data-row="${row}"]`).cells[2].textContent,
        close: document.querySelector('#stats table').rows[1].cells[1].textContent,
        details: Array.from(document.querySelectorAll('#stats .checks .detail'), (e) => e.textContent),
        warnings: Array.from(document.querySelectorAll('#stats .warnings li'), (e) => e.textContent),
      }), k);
      const r = rows[k];
      const what = `${r.symbol} at ${r.record.lastClose}`;
      assert.equal(state.cell, priceText(r.record.lastClose), what);
      assert.equal(state.close, priceText(r.record.lastClose), what);
      assert.deepEqual(state.details, describeRow(magnitudes.result, r).map((c) => {
        const [left, right] = pairTexts(c.left, c.right, c.kind === 'score' ? 3 : undefined);
        return `${left} vs ${right}`;
      }), what);
      assert.deepEqual(state.warnings, r.warnings ?? [], what);
      const ySizes = new Set();
      for (const a of state.axes) {
        const shown = a.labels.filter((l) => l !== '');
        assert.ok(shown.length >= 2, `${what}: ${a.chart} ${a.axis} labels ${a.labels}`);
        if (a.axis === 'y') {
          ySizes.add(a.size);
          assert.equal(new Set(a.labels).size, a.labels.length, `${what}: ${a.chart} labels alike: ${a.labels}`);
          if (a.chart === 'price-chart') assert.deepEqual(a.labels, axisTexts(a.splits, a.step), what);
          // Each label fits between the chart's left edge and the ticks.
          a.widths.forEach((w, i) => assert.ok(w + a.tick + a.gap <= a.size, `${what}: "${a.labels[i]}" is ${w} px in an axis of ${a.size}`));
        } else {
          // Each date label, centred on its tick, lies within the chart.
          a.labels.forEach((label, i) => {
            if (label === '') return;
            const centre = a.plot.left + a.positions[i];
            assert.ok(centre - a.widths[i] / 2 >= 0 && centre + a.widths[i] / 2 <= a.width, `${what}: "${label}" at ${centre} of ${a.width} px`);
          });
        }
      }
      assert.equal(ySizes.size, 1, `${what}: both charts' plots start at the same x`);
      if (k === magnitude.indexOf(Math.min(...magnitude)) || k === magnitude.indexOf(Math.max(...magnitude))) {
        await page.screenshot({ path: path.join(tmp, `report-${r.record.lastClose < 1 ? 'penny' : 'millions'}.png`) });
      }
    }
    assertClean(seen);
    await page.close();
  });

  it('fits 1,000 px, follows the dark colour scheme, and keeps a screenshot', async () => {
    for (const dark of [false, true]) {
      const { page, seen } = await openReport(browser, sample.file, { width: 1000, height: 900, dark });
      const layout = await page.evaluate(() => ({
        overflow: document.documentElement.scrollWidth - window.innerWidth,
        background: getComputedStyle(document.body).backgroundColor,
      }));
      assert.ok(layout.overflow <= 0, `page wider than the window by ${layout.overflow} px`);
      const [r, g, b] = layout.background.match(/\d+/g).map(Number);
      const light = (r + g + b) / 3 > 128;
      assert.equal(light, !dark, `background ${layout.background}`);
      assert.ok(await drawnShare(page, '#price-chart') > 0.02);
      await page.screenshot({ path: path.join(tmp, `report-${dark ? 'dark' : 'light'}.png`) });
      assertClean(seen);
      await page.close();
    }
  });
});
