'use strict';
// `velmorant show SYMBOL [PATH...]`: one symbol of a universe in full. The
// universe is screened as `screen` would, so the RS rating is the one the
// symbol has among all the others.

const { EXIT, fail, parseCommand, helpText } = require('../options');
const { PARAM, DECODED_NAMES } = require('../../api');
const { formatDateKey } = require('../../dates');
const { normaliseSymbol, symbolFromFileName } = require('../symbols');
const { describeChecks } = require('../rank');
const { terminalText } = require('../escape');
const { humanValue } = require('../report');
const { failedChecks } = require('../report');
const { screenUniverse, warnSkipped } = require('./universe');

const LAST_BARS = 10;

// What each record slot holds, in the run's own parameters.
function slotMeaning(p) {
  return {
    status: 'OK, SHORT_HISTORY or BAD_PRICE',
    lastClose: 'close of the last bar',
    emaA: `EMA of ${p[PARAM.emaPeriodA]} closes`,
    emaB: `EMA of ${p[PARAM.emaPeriodB]} closes`,
    emaC: `EMA of ${p[PARAM.emaPeriodC]} closes`,
    momentum: 'weighted momentum over 63, 126, 189 and 252 bars',
    momentumPrior: 'the same score 63 bars earlier',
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

function columns(rows, right) {
  const widths = rows[0].map((_, i) => Math.max(...rows.map((r) => r[i].length)));
  return rows.map((r) => `  ${r.map((c, i) => (right[i] ? c.padStart(widths[i]) : c.padEnd(widths[i]))).join('  ')}`.trimEnd());
}

// The symbol's bars, read again from where the screen read them.
function loadBars(result, row, values) {
  if (result.source.kind === 'sample') {
    const { sampleNames, sampleCalendar, sampleSeries, checkSampleOptions } = require('../sample');
    const s = checkSampleOptions({ symbols: result.source.symbols, years: result.source.years, seed: result.source.seed });
    const index = sampleNames(s.symbols, s.seed).indexOf(row.symbol);
    return index < 0 ? null : sampleSeries(s.seed, index, sampleCalendar(s));
  }
  if (!row.origin || row.origin.path === undefined) return null;
  const { readBarsFile } = require('../csv');
  try {
    const parsed = readBarsFile(row.origin.path, { raw: Boolean(values.raw), dateFormat: values['date-format'], symbol: symbolFromFileName(row.origin.file) });
    const list = parsed.symbols;
    return list.find((x) => normaliseSymbol(x.symbol) === row.symbol) || (list.length === 1 ? list[0] : null);
  } catch {
    return null;
  }
}

function render(result, row, values) {
  const bars = loadBars(result, row, values);
  const p = result.params;
  const record = row.record;
  const out = [];
  const from = row.origin && row.origin.file ? ` (${terminalText(row.origin.file)})` : '';
  out.push(`${terminalText(row.symbol)}${from}`);
  out.push(`  bars        ${row.bars}, ${row.firstDate ?? '-'} to ${row.lastDate ?? '-'}`);
  if (row.rating !== undefined) {
    out.push(`  RS rating   ${row.rating} (1 to 99) among ${result.rated.length} rated symbols (momentum ${figure(record.momentum)})`);
    out.push(`  trend       ${row.passes ? 'passes the filter' : `fails the filter: ${failedChecks(result, row).map((c) => c.short).join(', ')}`}`);
  } else {
    out.push(`  not rated   ${terminalText(row.reason)}`);
  }
  out.push('', 'Record:');
  const meaning = slotMeaning(p);
  const slotRows = DECODED_NAMES.map((name) => {
    let value = name === 'status' ? record.statusName : figure(record[name]);
    if (name === 'avgValue' && Number.isFinite(record[name])) value += ` (${humanValue(record[name])})`;
    if (name === 'highMaxIndex' && bars && Number.isInteger(record[name]) && record[name] < bars.dates.length) {
      value += ` (${formatDateKey(bars.dates[record[name]])})`;
    }
    return [name, value, meaning[name]];
  });
  out.push(...columns(slotRows, [false, true, false]));

  if (row.checks) {
    const periods = { A: p[PARAM.emaPeriodA], B: p[PARAM.emaPeriodB], C: p[PARAM.emaPeriodC] };
    const checks = describeChecks(record, row.checks, { nearHighPct: result.nearHighPct, periods });
    out.push('', `Trend filter (${checks.filter((c) => c.pass).length} of ${checks.length} checks pass):`);
    out.push(...columns(checks.map((c) => [c.pass ? 'pass' : 'FAIL', c.label, `${figure(c.left)} ${c.op} ${figure(c.right)}`]),
      [false, false, false]));
  }

  if (bars && bars.dates.length > 0) {
    const n = bars.dates.length;
    const first = Math.max(0, n - LAST_BARS);
    out.push('', `Last ${n - first} bars:`);
    const rows = [['Date', 'High', 'Low', 'Close', 'Volume']];
    for (let i = first; i < n; i++) {
      rows.push([formatDateKey(bars.dates[i]), figure(bars.high[i]), figure(bars.low[i]), figure(bars.close[i]), figure(bars.volume[i])]);
    }
    out.push(...columns(rows, [false, true, true, true, true]));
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
  io.stdout.write(render(result, row, values));
  warnSkipped(result, io);
  return EXIT.OK;
}

module.exports = { run };
