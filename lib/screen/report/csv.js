'use strict';
// The screen as CSV: the shown rated rows, then the symbols that could not
// be rated with their status and reason; every row with its warnings
// joined by "; ", and the file each symbol was read from (empty for the
// built-in sample). Numbers are written in full precision and untouched;
// a missing value is an empty field. Text cells are defused for
// spreadsheets (a leading ' before = + - @, tab or CR) and hold no control
// characters (they are written as escapes such as \e, as on the terminal),
// so that printing the file is as safe as the table. Compared with an
// earlier screen (--diff), the symbols it showed and this one does not
// follow, with `dropped` as their change.

const { selectRows, selectUnrated } = require('./render');
const { CSV_COLUMNS, columnsFor } = require('./columns');
const { changesFor, droppedText } = require('./changes');
const { csvTextCell, terminalText } = require('../escape');

// Text that needs no escaping and no quoting, and cannot start a formula:
// the usual tickers, dates, statuses and check names, passed as they are.
const PLAIN_TEXT = /^(?:[A-Za-z0-9_.:/^][A-Za-z0-9_.:/^ -]*)?$/;

function cell(v) {
  if (v === null || v === undefined) return '';
  if (typeof v === 'number') return Number.isNaN(v) ? '' : String(v);
  if (typeof v === 'boolean') return v ? 'true' : 'false';
  if (typeof v === 'string' && PLAIN_TEXT.test(v)) return v;
  return csvTextCell(terminalText(v));
}

// A column's value in one cell: a list joined by the column's joiner.
function columnCell(c, v) {
  return cell(c.joiner !== undefined && Array.isArray(v) ? v.join(c.joiner) : v);
}

// The cells of a symbol an earlier screen showed and this one does not:
// its symbol, its status when it is not rated, why in `reason`, `dropped`
// as its change, every other cell empty.
function droppedLine(columns, d) {
  const cells = { symbol: d.symbol, status: d.status, reason: droppedText(d), change: 'dropped' };
  return columns.map((c) => cell(cells[c.name] ?? null)).join(',');
}

// options: { previous }: an earlier screen to compare with (changes.js),
// which adds the `change` column and, after the symbols not rated, a line
// per dropped symbol (one listed as not rated already has its change
// there instead). A groups file adds its columns and the group's rating
// and rank.
function render(result, view = {}, options = {}) {
  const rows = selectRows(result, view);
  const unrated = selectUnrated(result, view);
  const changes = changesFor(result, rows, view, options);
  const columns = columnsFor('csv', result, changes);
  const lines = [columns.map((c) => c.name).join(',')];
  for (const r of rows) lines.push(columns.map((c) => columnCell(c, c.value(r))).join(','));
  for (const u of unrated) lines.push(columns.map((c) => columnCell(c, c.unrated(u))).join(','));
  if (changes) {
    const listed = new Set(unrated.map((u) => u.symbol));
    for (const d of changes.dropped) if (!listed.has(d.symbol)) lines.push(droppedLine(columns, d));
  }
  return `${lines.join('\n')}\n`;
}

module.exports = { render, CSV_COLUMNS: CSV_COLUMNS.map((c) => c.name) };
