'use strict';
// The screen as a table for people: the shown rows, the symbols that could
// not be rated (a few of them while --top is in effect), and a summary.
// Everything that came from the input is escaped for the terminal.

const {
  selectRows, selectUnrated, warnedRows, warningsOf, failedChecks, plural, fixed, humanValue, describeSource,
  NOT_RATED_PREVIEW,
} = require('./report');
const { terminalText } = require('./escape');
const { engine, nativeError } = require('../engine');

// The widest of the texts' lengths (a loop: a spread of hundreds of
// thousands of arguments would overflow the stack).
function widest(texts, least = 0) {
  let w = least;
  for (const t of texts) if (t.length > w) w = t.length;
  return w;
}

function padTable(header, rows, rightAligned) {
  const widths = header.map((h, i) => widest(rows.map((r) => r[i]), h.length));
  const line = (cells) => cells.map((c, i) => (rightAligned[i] ? c.padStart(widths[i]) : c.padEnd(widths[i]))).join('  ').trimEnd();
  return [line(header), ...rows.map(line)].join('\n');
}

// "pass", or "-" with the checks that failed ("- <EMA200, far from high").
function trendCell(result, row) {
  if (row.passes) return 'pass';
  return `- ${failedChecks(result, row).map((c) => c.short).join(', ')}`;
}

// What the reader counts besides symbols, when the result has it:
// result.files = { ignored, missingDays: [{ file, count }] }.
function missingDayFiles(result) {
  const list = result.files && Array.isArray(result.files.missingDays) ? result.files.missingDays : [];
  return list.filter((m) => m.count > 0);
}

function readerNotes(result) {
  const notes = [];
  const missing = missingDayFiles(result).reduce((sum, m) => sum + m.count, 0);
  if (missing > 0) notes.push(`${plural(missing, 'missing day')} (rows without prices) skipped`);
  const ignored = (result.files && result.files.ignored) || 0;
  if (ignored > 0) notes.push(`${plural(ignored, '.txt file')} without bar columns ignored`);
  return notes;
}

function summaryLine(result, shown) {
  const passing = result.rated.filter((r) => r.passes).length;
  const parts = [
    `${plural(result.stats.symbols, 'symbol')} screened`,
    `${result.rated.length} rated`,
    `${result.unrated.length} not rated`,
    ...(result.source.kind === 'files' ? [`${plural(result.skipped.length, 'file')} skipped`] : []),
    ...readerNotes(result),
    `${passing} pass${passing === 1 ? 'es' : ''} the trend filter (${engine} engine)`,
  ];
  let line = parts.join(', ');
  if (shown < result.rated.length) line += `; ${shown} shown`;
  return `${line}.`;
}

// Per-file counts of missing days.
function missingDayLines(result) {
  const perFile = missingDayFiles(result);
  if (perFile.length === 0) return [];
  return ['', 'Missing days skipped:', ...perFile.map((m) => `  ${terminalText(m.file)}: ${m.count}`)];
}

// The warnings of the report's symbols, each on a line of its own under
// the symbol's name; bounded by --top as the Not rated list is.
function warningLines(result, view) {
  const warned = warnedRows(result, view);
  if (warned.length === 0) return [];
  const limit = view.top > 0 ? Math.min(view.top, NOT_RATED_PREVIEW) : warned.length;
  const listed = warned.slice(0, limit);
  const names = listed.map((r) => terminalText(r.symbol));
  const width = widest(names);
  const lines = ['', `Warnings (${plural(warned.length, 'symbol')}):`];
  listed.forEach((r, i) => {
    warningsOf(r).forEach((w, k) => lines.push(`  ${(k === 0 ? names[i] : '').padEnd(width)}  ${terminalText(w)}`));
  });
  if (listed.length < warned.length) {
    lines.push(`  ... and ${warned.length - listed.length} more (--top 0 lists all; --format csv gives each with its warnings)`);
  }
  return lines;
}

function render(result, view = {}) {
  const rows = selectRows(result, view);
  const out = [`Screen of ${describeSource(result.source, terminalText)}`, ''];
  if (rows.length > 0) {
    const header = ['Symbol', 'RS', 'Close', 'From high', 'RSI d', 'RSI w', 'RSI m', 'ADX', 'Avg value', 'Last date', 'Trend'];
    const right = [false, true, true, true, true, true, true, true, true, false, false];
    const cells = rows.map((r) => [
      terminalText(r.symbol),
      String(r.rating),
      fixed(r.record.lastClose, 2),
      Number.isFinite(r.fromHighPct) ? `${r.fromHighPct.toFixed(1)}%` : '-',
      fixed(r.record.rsiDaily, 1),
      fixed(r.record.rsiWeekly, 1),
      fixed(r.record.rsiMonthly, 1),
      fixed(r.record.adx, 1),
      humanValue(r.avgValue),
      r.lastDate ?? '-',
      trendCell(result, r),
    ]);
    out.push(padTable(header, cells, right));
  } else {
    out.push(result.rated.length > 0 ? 'No symbol matches the display filters.' : 'No symbol could be rated.');
  }
  const unrated = selectUnrated(result, view);
  if (unrated.length > 0) {
    const limit = view.top > 0 ? Math.min(view.top, NOT_RATED_PREVIEW) : unrated.length;
    const listed = unrated.slice(0, limit);
    out.push('', `Not rated (${unrated.length}):`);
    const names = listed.map((u) => terminalText(u.symbol));
    const width = widest(names);
    listed.forEach((u, i) => out.push(`  ${names[i].padEnd(width)}  ${terminalText(u.reason)}`));
    if (listed.length < unrated.length) {
      out.push(`  ... and ${unrated.length - listed.length} more (--top 0 lists all; --format csv gives each with its reason)`);
    }
  }
  for (const line of warningLines(result, view)) out.push(line);
  for (const line of missingDayLines(result)) out.push(line);
  out.push('');
  if (nativeError) out.push('The native module did not load here; the JavaScript engine gave these records (same results, slower).');
  out.push(summaryLine(result, rows.length));
  return `${out.join('\n')}\n`;
}

module.exports = { render, trendCell };
