'use strict';
// Renders a screen result as a table for people, or as CSV or JSON for
// programs.

const { PARAM_NAMES } = require('../api');
const { engine, nativeError } = require('../engine');

// The rated rows to show, after the display filters.
function selectRows(result, { top = 0, minValue = 0, onlyPassing = false } = {}) {
  let rows = result.rated;
  if (minValue > 0) rows = rows.filter((r) => r.avgValue >= minValue);
  if (onlyPassing) rows = rows.filter((r) => r.passes);
  if (top > 0) rows = rows.slice(0, top);
  return rows;
}

function fixed(v, digits) {
  return Number.isFinite(v) ? v.toFixed(digits) : '-';
}

function humanValue(v) {
  if (!Number.isFinite(v)) return '-';
  const units = [[1e12, 'T'], [1e9, 'B'], [1e6, 'M'], [1e3, 'K']];
  for (const [size, suffix] of units) {
    if (Math.abs(v) >= size) return `${(v / size).toFixed(v / size >= 100 ? 0 : 1)}${suffix}`;
  }
  return v.toFixed(0);
}

function padTable(header, rows, rightAligned) {
  const widths = header.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
  const line = (cells) => cells.map((c, i) => (rightAligned[i] ? c.padStart(widths[i]) : c.padEnd(widths[i]))).join('  ').trimEnd();
  return [line(header), ...rows.map(line)].join('\n');
}

function plural(n, word, many = `${word}s`) {
  return `${n} ${n === 1 ? word : many}`;
}

function describeSource(result) {
  const s = result.source;
  if (s.kind === 'sample') {
    return `the built-in sample universe (seed ${s.seed}, ${plural(s.symbols, 'symbol')}, ${s.firstDate} to ${s.lastDate})`;
  }
  return `${plural(s.files, 'file')} in ${s.paths.join(', ')}`;
}

function summaryLine(result, shown) {
  const passing = result.rated.filter((r) => r.passes).length;
  const parts = [
    `${plural(result.stats.symbols, 'symbol')} screened`,
    `${result.rated.length} rated`,
    `${result.unrated.length} not rated`,
    ...(result.source.kind === 'files' ? [`${plural(result.skipped.length, 'file')} skipped`] : []),
    `${passing} pass${passing === 1 ? 'es' : ''} the trend filter (${engine} engine)`,
  ];
  let line = parts.join(', ');
  if (shown < result.rated.length) line += `; ${shown} shown`;
  return `${line}.`;
}

function renderTable(result, view) {
  const rows = selectRows(result, view);
  const out = [];
  out.push(`Screen of ${describeSource(result)}`);
  out.push('');
  if (rows.length > 0) {
    const header = ['Symbol', 'RS', 'Close', 'From high', 'RSI d', 'RSI w', 'RSI m', 'ADX', 'Avg value', 'Trend'];
    const right = [false, true, true, true, true, true, true, true, true, false];
    const cells = rows.map((r) => [
      r.symbol,
      String(r.rating),
      fixed(r.record.lastClose, 2),
      Number.isFinite(r.fromHighPct) ? `${r.fromHighPct.toFixed(1)}%` : '-',
      fixed(r.record.rsiDaily, 1),
      fixed(r.record.rsiWeekly, 1),
      fixed(r.record.rsiMonthly, 1),
      fixed(r.record.adx, 1),
      humanValue(r.avgValue),
      r.passes ? 'pass' : '-',
    ]);
    out.push(padTable(header, cells, right));
  } else {
    out.push(result.rated.length > 0 ? 'No symbol matches the display filters.' : 'No symbol could be rated.');
  }
  if (result.unrated.length > 0) {
    out.push('');
    out.push(`Not rated (${result.unrated.length}):`);
    const width = Math.max(...result.unrated.map((u) => u.symbol.length));
    for (const u of result.unrated) out.push(`  ${u.symbol.padEnd(width)}  ${u.reason}`);
  }
  out.push('');
  if (nativeError) out.push('The native module did not load here; the JavaScript engine gave these records (same results, slower).');
  out.push(summaryLine(result, rows.length));
  return `${out.join('\n')}\n`;
}

function csvCell(v) {
  if (v === null || v === undefined) return '';
  if (typeof v === 'number') return Number.isFinite(v) ? String(v) : (Number.isNaN(v) ? '' : String(v));
  if (typeof v === 'boolean') return v ? 'true' : 'false';
  const s = String(v);
  return /[",\n\r]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
}

const CSV_COLUMNS = [
  'symbol', 'status', 'rating', 'close', 'fromHighPct', 'rsiDaily', 'rsiWeekly', 'rsiMonthly', 'adx',
  'avgValue', 'passes', 'momentum', 'momentumPrior', 'emaA', 'emaB', 'emaC', 'highMax', 'bars', 'lastDate', 'reason',
];

// Rated rows first (after the display filters), then the symbols that
// could not be rated, with their status and reason. Numbers are written in
// full precision; a missing value is an empty field.
function renderCsv(result, view) {
  const lines = [CSV_COLUMNS.join(',')];
  for (const r of selectRows(result, view)) {
    const x = r.record;
    lines.push([
      r.symbol, x.statusName, r.rating, x.lastClose, r.fromHighPct, x.rsiDaily, x.rsiWeekly, x.rsiMonthly, x.adx,
      r.avgValue, r.passes, x.momentum, x.momentumPrior, x.emaA, x.emaB, x.emaC, x.highMax, r.bars, r.lastDate, '',
    ].map(csvCell).join(','));
  }
  if (!view.onlyPassing) {
    for (const u of result.unrated) {
      lines.push([u.symbol, u.status, null, null, null, null, null, null, null, null, false,
        null, null, null, null, null, null, u.bars, u.lastDate, u.reason].map(csvCell).join(','));
    }
  }
  return `${lines.join('\n')}\n`;
}

// NaN and infinities have no JSON form: they are written as null.
function jsonNumber(key, value) {
  return typeof value === 'number' && !Number.isFinite(value) ? null : value;
}

function renderJson(result, view) {
  const rows = selectRows(result, view);
  const params = {};
  PARAM_NAMES.forEach((name, i) => { params[name] = result.params[i]; });
  const doc = {
    source: result.source,
    params,
    nearHighPct: result.nearHighPct,
    summary: {
      symbols: result.stats.symbols,
      rated: result.rated.length,
      notRated: result.unrated.length,
      skippedFiles: result.skipped.length,
      passing: result.rated.filter((r) => r.passes).length,
      shown: rows.length,
      engine,
    },
    rated: rows.map((r) => ({
      symbol: r.symbol,
      rating: r.rating,
      close: r.record.lastClose,
      fromHighPct: r.fromHighPct,
      rsiDaily: r.record.rsiDaily,
      rsiWeekly: r.record.rsiWeekly,
      rsiMonthly: r.record.rsiMonthly,
      adx: r.record.adx,
      avgValue: r.avgValue,
      passes: r.passes,
      checks: r.checks,
      bars: r.bars,
      firstDate: r.firstDate,
      lastDate: r.lastDate,
      record: r.record,
    })),
    notRated: result.unrated.map((u) => ({
      symbol: u.symbol, status: u.status, reason: u.reason, bars: u.bars, firstDate: u.firstDate, lastDate: u.lastDate,
    })),
    skipped: result.skipped,
  };
  return `${JSON.stringify(doc, jsonNumber, 2)}\n`;
}

function render(result, format, view) {
  if (format === 'csv') return renderCsv(result, view);
  if (format === 'json') return renderJson(result, view);
  return renderTable(result, view);
}

function describeSkip(s) {
  return s.line > 0 ? `${s.file} line ${s.line}: ${s.reason}` : `${s.file}: ${s.reason}`;
}

module.exports = { render, selectRows, humanValue, describeSkip, CSV_COLUMNS };
