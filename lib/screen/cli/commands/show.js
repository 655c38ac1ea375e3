'use strict';
// `velmorant show SYMBOL [PATH...]`: one symbol of a universe in full. The
// universe is screened as `screen` would, so the RS rating is the one the
// symbol has among all the others.

const { EXIT, fail, parseCommand, helpText, SHOW_FORMATS } = require('../options');
const { PARAM, DECODED_NAMES, STATUS_NAMES } = require('../../../api');
const { formatDateKey } = require('../../../dates');
const { MOMENTUM_HORIZON } = require('../../../layout');
const { normaliseSymbol, symbolFromFileName } = require('../../symbols');
const { terminalText } = require('../../escape');
const { humanValue, describeRow, failedChecks, warningsOf } = require('../../report/render');
const { jsonNumber } = require('../../report/json');
const { priceText, pairTexts, columnTexts } = require('../../report/price-text');
const { PRICE_SLOTS, COLUMN, BENCHMARK_COLUMNS } = require('../../report/columns');
const { RS_HIGH_DATES } = require('../../run/benchmark');
const { FIELD_NAMES } = require('../../run/fields');
const { barsForShownRows } = require('../../report/chart-bars');
const { namedParams } = require('../../settings');
const { screenUniverse, warnSkipped } = require('./universe');

const LAST_BARS = 10;


// What each record slot holds, in the run's own parameters.
function slotMeaning(p) {
  return {
    status: `${STATUS_NAMES.slice(0, -1).join(', ')} or ${STATUS_NAMES[STATUS_NAMES.length - 1]}`,
    lastClose: 'close of the last bar',
    emaA: `EMA of ${p[PARAM.emaPeriodA]} closes`,
    emaB: `EMA of ${p[PARAM.emaPeriodB]} closes`,
    emaC: `EMA of ${p[PARAM.emaPeriodC]} closes`,
    momentum: `weighted momentum over ${[1, 2, 3].map((k) => k * MOMENTUM_HORIZON).join(', ')} and ${4 * MOMENTUM_HORIZON} bars`,
    momentumPrior: `the same score ${MOMENTUM_HORIZON} bars earlier`,
    avgValue: `average close x volume over ${p[PARAM.volumeWindow]} bars, in currency`,
    highMax: `highest high of the last ${p[PARAM.highWindow]} bars`,
    highMaxIndex: 'bar index of that high',
    rsiDaily: `RSI(${p[PARAM.rsiPeriod]}) of daily closes`,
    rsiWeekly: `RSI(${p[PARAM.rsiPeriod]}) of weekly closes`,
    rsiMonthly: `RSI(${p[PARAM.rsiPeriod]}) of monthly closes`,
    adx: `ADX(${p[PARAM.adxPeriod]})`,
    lastIndex: 'index of the last bar',
    barCount: 'number of bars',
  };
}

function figure(v) {
  if (typeof v !== 'number') return String(v);
  if (Number.isNaN(v)) return '-';
  return Number.isInteger(v) ? String(v) : String(Number(v.toPrecision(10)));
}

// A record slot's value for people: prices by the price rule.
function slotText(name, v) {
  return PRICE_SLOTS.has(name) ? priceText(v) : figure(v);
}

function columns(rows, right) {
  const widths = rows[0].map((_, i) => Math.max(...rows.map((r) => r[i].length)));
  return rows.map((r) => `  ${r.map((c, i) => (right[i] ? c.padStart(widths[i]) : c.padEnd(widths[i]))).join('  ')}`.trimEnd());
}

// What each field against the benchmark is, in words.
function benchmarkMeaning(name, symbol) {
  if (name === 'rsLine') return `close / ${symbol} close x 100, on the last date both have`;
  if (name === 'rsLineHigh') return `the RS line at its highest of the last ${RS_HIGH_DATES} shared dates`;
  const k = name.replace('relPerf', '');
  return `percent change less ${symbol}'s, over ${k} shared dates`;
}

// The row's fields against the benchmark, by name, with the benchmark's
// symbol; null in a screen without one.
function benchmarkModel(result, row) {
  const { benchmark } = result.settings;
  if (!benchmark) return null;
  const out = { symbol: benchmark.symbol };
  for (const c of BENCHMARK_COLUMNS) out[c.name] = c.value(row);
  return out;
}

// What `show` reports of a row, in full: the text and the JSON forms are
// both written from it. `bars` is the symbol's series read again with the
// screen's settings, or null.
function showModel(result, row, bars) {
  const { record } = row;
  const n = bars ? bars.dates.length : 0;
  const first = Math.max(0, n - LAST_BARS);
  const lastBars = [];
  for (let i = first; i < n; i++) {
    lastBars.push({
      date: formatDateKey(bars.dates[i]), high: bars.high[i], low: bars.low[i], close: bars.close[i], volume: bars.volume[i],
    });
  }
  const highAt = record.highMaxIndex;
  const fields = {};
  for (const name of FIELD_NAMES) fields[name] = COLUMN[name].value(row);
  return {
    symbol: row.symbol,
    file: row.origin && row.origin.file !== undefined ? row.origin.file : null,
    rated: row.rating !== undefined,
    rating: row.rating ?? null,
    ratedAmong: result.rated.length,
    status: row.status ?? record.statusName,
    reason: row.reason ?? null,
    bars: row.bars,
    firstDate: row.firstDate,
    lastDate: row.lastDate,
    passes: row.passes ?? null,
    checks: row.checks ? describeRow(result, row).map(({ check, label, short, left, op, right, kind, pass }) => ({
      check, label, short, left, op, right, kind, pass,
    })) : null,
    // Only in a screen with a benchmark.
    ...(result.settings.benchmark ? { benchmark: benchmarkModel(result, row) } : {}),
    record,
    // What a history too short for a record defines of it.
    ...(row.partial ? { partial: true, partialRecord: row.partial } : {}),
    fields,
    highMaxDate: bars && Number.isInteger(highAt) && highAt >= 0 && highAt < n ? formatDateKey(bars.dates[highAt]) : null,
    lastBars,
    lastBarsNote: bars ? null : 'the bars could not be read again as the screen read them (the file may have changed since)',
    warnings: warningsOf(row),
    params: namedParams(result.settings),
    nearHighPct: result.settings.nearHighPct,
    source: result.source,
  };
}

function renderText(result, row, m) {
  const record = m.record;
  const out = [];
  const from = m.file !== null ? ` (${terminalText(m.file)})` : '';
  out.push(`${terminalText(m.symbol)}${from}`);
  out.push(`  bars        ${m.bars}, ${m.firstDate ?? '-'} to ${m.lastDate ?? '-'}`);
  if (m.rated) {
    out.push(`  RS rating   ${m.rating} (1 to 99) among ${m.ratedAmong} rated symbols (momentum ${figure(record.momentum)})`);
    out.push(`  trend       ${m.passes ? 'passes the filter' : `fails the filter: ${failedChecks(result, row).map((c) => c.short).join(', ')}`}`);
  } else {
    out.push(`  not rated   ${terminalText(m.reason)}`);
  }
  for (const w of m.warnings) out.push(`  warning     ${terminalText(w)}`);
  out.push('', 'Record:');
  const meaning = slotMeaning(result.settings.params);
  const slotRows = DECODED_NAMES.map((name) => {
    let value = name === 'status' ? record.statusName : slotText(name, record[name]);
    if (name === 'avgValue' && Number.isFinite(record[name])) value += ` (${humanValue(record[name])})`;
    if (name === 'highMaxIndex' && m.highMaxDate !== null) value += ` (${m.highMaxDate})`;
    return [name, value, meaning[name]];
  });
  out.push(...columns(slotRows, [false, true, false]));

  if (m.partial) {
    out.push('', `What ${m.bars === 1 ? 'its bar defines' : `its ${m.bars} bars define`} of the record (partial, not rated):`);
    out.push(...columns(Object.keys(m.partialRecord).map((name) => [name, slotText(name, m.partialRecord[name]), meaning[name]]), [false, true, false]));
  }

  out.push('', 'Fields:');
  out.push(...columns(FIELD_NAMES.map((name) => {
    const c = COLUMN[name];
    const v = m.fields[name];
    return [name, Number.isNaN(v) ? '-' : c.unit === 'price' ? priceText(v) : figure(v), c.meaning];
  }), [false, true, false]));

  if (m.checks) {
    out.push('', `Trend filter (${m.checks.filter((c) => c.pass).length} of ${m.checks.length} checks pass):`);
    out.push(...columns(m.checks.map((c) => {
      const [left, right] = c.kind === 'price' ? pairTexts(c.left, c.right) : [figure(c.left), figure(c.right)];
      return [c.pass ? 'pass' : 'FAIL', c.label, `${left} ${c.op} ${right}`];
    }), [false, false, false]));
  }

  if (m.benchmark) {
    const b = m.benchmark;
    out.push('', `Against ${terminalText(b.symbol)} (on the dates both have):`);
    out.push(...columns(BENCHMARK_COLUMNS.map((c) => {
      const v = b[c.name];
      return [c.name, typeof v === 'boolean' ? (v ? 'yes' : 'no') : figure(v), terminalText(benchmarkMeaning(c.name, b.symbol))];
    }), [false, true, false]));
  }

  if (m.lastBars.length > 0) {
    out.push('', `Last ${m.lastBars.length} bars:`);
    const prices = ['high', 'low', 'close'].map((key) => columnTexts(m.lastBars.map((b) => b[key])));
    const rows = [['Date', 'High', 'Low', 'Close', 'Volume']];
    m.lastBars.forEach((b, i) => rows.push([b.date, prices[0][i], prices[1][i], prices[2][i], figure(b.volume)]));
    out.push(...columns(rows, [false, true, true, true, true]));
  } else if (m.lastBarsNote) {
    out.push('', `Last bars: ${m.lastBarsNote}.`);
  }
  return `${out.join('\n')}\n`;
}

async function run(argv, io) {
  const { values, positionals } = parseCommand('show', argv);
  if (values.help) {
    io.stdout.write(helpText());
    return EXIT.OK;
  }
  if (positionals.length === 0) fail('show needs the SYMBOL to show');
  const format = values.format ?? SHOW_FORMATS[0];
  const [wanted, ...paths] = positionals;
  const symbol = normaliseSymbol(wanted);
  const result = await screenUniverse(values, paths, io);
  const same = (r) => normaliseSymbol(r.symbol) === symbol;
  const row = result.rated.find(same) || result.unrated.find(same);
  if (!row) {
    const skippedFile = result.skipped.find((s) => symbolFromFileName(String(s.file)) === symbol);
    const why = skippedFile ? `its file was skipped: ${terminalText(skippedFile.file)}: ${terminalText(skippedFile.reason)}`
      : `not among the ${result.stats.symbols} symbols screened`;
    io.stderr.write(`velmorant: ${terminalText(symbol)}: ${why}\n`);
    return EXIT.NO_INPUT;
  }
  const [bars] = barsForShownRows(result, [row]);
  const model = showModel(result, row, bars);
  io.stdout.write(format === 'json' ? `${JSON.stringify(model, jsonNumber, 2)}\n` : renderText(result, row, model));
  warnSkipped(result, io);
  return EXIT.OK;
}

module.exports = { run, showModel, renderText };
