'use strict';
// The screen as a table for people: the shown rows, the symbols that could
// not be rated (a few of them while --top is in effect), and a summary.
// Everything that came from the input is escaped for the terminal.

const {
  selectRows, selectUnrated, warnedRows, warningsOf, plural, describeSource, shownColumns, listLimit,
} = require('./render');
const { isNumeric, columnLabel } = require('./columns');
const { changesOf } = require('./changes');
const { groupsTextLines } = require('./groups-section');
const { changesTextLines } = require('./changes-section');
const { widest, padTable } = require('./text-table');
const { whereCounts, whereCountText } = require('./where-fields');
const { terminalText } = require('../escape');
const { SKIPPED_ROWS } = require('../read/skipped-rows');
const { engine, nativeError } = require('../../engine');

// What the reader counts besides symbols, when the result has it:
// result.files = { ignored, and per kind of row skipped (skipped-rows.js)
// [{ file, count, line }] }: the files with rows of `kind`.
function skippedRowFiles(result, kind) {
  const list = result.files && Array.isArray(result.files[kind]) ? result.files[kind] : [];
  return list.filter((m) => m.count > 0);
}

function readerNotes(result) {
  const notes = [];
  for (const k of SKIPPED_ROWS) {
    const count = skippedRowFiles(result, k.kind).reduce((sum, m) => sum + m.count, 0);
    if (count > 0) notes.push(`${plural(count, k.one, k.many)} (${k.meaning}) skipped`);
  }
  const ignored = (result.files && result.files.ignored) || 0;
  if (ignored > 0) notes.push(`${plural(ignored, '.txt file')} without bar columns ignored`);
  return notes;
}

function summaryLine(result, shown, view) {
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
  const where = whereCounts(result, view);
  if (where !== null) line += `; ${whereCountText(where)}`;
  if (shown < result.rated.length) line += `; ${shown} shown`;
  return `${line}.`;
}

// Per file, the rows skipped of each kind with the line of the first, for
// the files of the symbols listed (`rows`, in the table's order), bounded
// like the Not rated list.
function skippedRowLines(result, rows, view) {
  const byFile = new Map();
  for (const k of SKIPPED_ROWS) {
    for (const m of skippedRowFiles(result, k.kind)) {
      const where = m.line > 0 ? ` (${m.count === 1 ? '' : 'first '}line ${m.line})` : '';
      if (!byFile.has(m.file)) byFile.set(m.file, []);
      byFile.get(m.file).push(`${plural(m.count, k.one, k.many)}${where}`);
    }
  }
  if (byFile.size === 0) return [];
  const files = [];
  const listed = new Set();
  for (const r of rows) {
    const file = r.origin && r.origin.file;
    if (!byFile.has(file) || listed.has(file)) continue;
    listed.add(file);
    files.push(file);
  }
  if (files.length === 0) return [];
  const limit = listLimit(view, files.length);
  const out = ['', `Rows skipped in the files of the symbols listed (${plural(files.length, 'file')}):`];
  for (const file of files.slice(0, limit)) out.push(`  ${terminalText(file)}: ${byFile.get(file).join(', ')}`);
  if (limit < files.length) out.push(`  ... and ${files.length - limit} more (--top 0 lists all)`);
  return out;
}

// The warnings of the report's symbols, each on a line of its own under
// the symbol's name; bounded by --top as the Not rated list is.
function warningLines(result, view) {
  const warned = warnedRows(result, view);
  if (warned.length === 0) return [];
  const limit = listLimit(view, warned.length);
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

// A cell of the table: the column's text for people; a list joined as in
// the CSV, and the checks by the names of those that fail.
function cellText(c, r, result) {
  const v = c.value(r);
  if (c.type === 'list') return v.join(c.joiner);
  if (c.type === 'checks') return Object.keys(v).filter((k) => !v[k]).join(' ') || 'pass';
  return String(c.text(v, r, result) ?? '-');
}

function render(result, view = result.settings.view) {
  const rows = selectRows(result, view);
  const out = [`Screen of ${describeSource(result.source, terminalText)}`, ''];
  if (rows.length > 0) {
    const columns = shownColumns(result, view, 'table');
    const header = columns.map((c) => terminalText(columnLabel(c, result)));
    const right = columns.map(isNumeric);
    const cells = rows.map((r) => columns.map((c) => terminalText(cellText(c, r, result))));
    out.push(padTable(header, cells, right));
  } else {
    out.push(result.rated.length > 0 ? 'No symbol matches the display filters.' : 'No symbol could be rated.');
  }
  const unrated = selectUnrated(result, view);
  const listed = unrated.slice(0, listLimit(view, unrated.length));
  if (unrated.length > 0) {
    out.push('', `Not rated (${unrated.length}):`);
    const names = listed.map((u) => terminalText(u.symbol));
    const width = widest(names);
    listed.forEach((u, i) => out.push(`  ${names[i].padEnd(width)}  ${terminalText(u.reason)}`));
    if (listed.length < unrated.length) {
      out.push(`  ... and ${unrated.length - listed.length} more (--top 0 lists all; --format csv gives each with its reason)`);
    }
  }
  for (const line of warningLines(result, view)) out.push(line);
  for (const line of skippedRowLines(result, [...rows, ...listed], view)) out.push(line);
  for (const line of groupsTextLines(result)) out.push(line);
  for (const line of changesTextLines(changesOf(result), view)) out.push(line);
  out.push('');
  if (nativeError) out.push('The native module did not load here; the JavaScript engine gave these records (same results, slower).');
  out.push(summaryLine(result, rows.length, view));
  return `${out.join('\n')}\n`;
}

module.exports = { render };
