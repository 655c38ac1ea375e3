'use strict';
// The screen as CSV: the shown rated rows, then the symbols that could not
// be rated with their status and reason; every row with its warnings
// joined by "; ", and the file each symbol was read from (empty for the
// built-in sample). Numbers are written in full precision and untouched;
// a missing value is an empty field. Text cells are defused for
// spreadsheets (a leading ' before = + - @, tab or CR) and hold no control
// characters (they are written as escapes such as \e, as on the terminal),
// so that printing the file is as safe as the table.

const { selectRows, selectUnrated, shownColumns } = require('./render');
const { CSV_COLUMNS } = require('./columns');
const { changesOf, droppedText } = require('./changes');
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

// A cell of the checks column: the checks that fail, as failedChecks.
function checksCell(v) {
  return cell(Object.keys(v).filter((k) => !v[k]).join(' '));
}

// The cells of a symbol an earlier screen showed and this one does not:
// its symbol, its status when it is not rated, why in `reason`, `dropped`
// as its change, every other cell empty.
function droppedLine(columns, d) {
  const cells = { symbol: d.symbol, status: d.status, reason: droppedText(d), change: 'dropped' };
  return columns.map((c) => cell(cells[c.name] ?? null)).join(',');
}

// The columns are the CSV's own (with the run's: the groups file's, the
// change), or those of --columns (view.columns). Compared with an earlier
// screen, a line per dropped symbol follows the symbols not rated (one
// listed as not rated already has its change there instead).
function render(result, view = {}) {
  const columns = shownColumns(result, view, 'csv');
  const valueCell = (c, v) => (c.type === 'checks' && v ? checksCell(v) : columnCell(c, v));
  const unrated = selectUnrated(result, view);
  const lines = [columns.map((c) => c.name).join(',')];
  for (const r of selectRows(result, view)) lines.push(columns.map((c) => valueCell(c, c.value(r))).join(','));
  for (const u of unrated) lines.push(columns.map((c) => valueCell(c, c.unrated(u))).join(','));
  const changes = changesOf(result);
  if (changes) {
    const listed = new Set(unrated.map((u) => u.symbol));
    for (const d of changes.dropped) if (!listed.has(d.symbol)) lines.push(droppedLine(columns, d));
  }
  return `${lines.join('\n')}\n`;
}

module.exports = { render, CSV_COLUMNS: CSV_COLUMNS.map((c) => c.name) };
