'use strict';
// The screen as CSV: the shown rated rows, then the symbols that could not
// be rated with their status and reason; every row with its warnings
// joined by "; ", and the file each symbol was read from (empty for the
// built-in sample). Numbers are written in full precision and untouched;
// a missing value is an empty field. Text cells are defused for
// spreadsheets (a leading ' before = + - @, tab or CR) and hold no control
// characters (they are written as escapes such as \e, as on the terminal),
// so that printing the file is as safe as the table.

const { selectRows, selectUnrated, failedCheckNames, warningsOf, sourceFile } = require('./render');
const { csvTextCell, terminalText } = require('../escape');

const CSV_COLUMNS = [
  'symbol', 'status', 'rating', 'close', 'fromHighPct', 'rsiDaily', 'rsiWeekly', 'rsiMonthly', 'adx',
  'avgValue', 'passes', 'momentum', 'momentumPrior', 'emaA', 'emaB', 'emaC', 'highMax', 'bars', 'lastDate', 'reason',
  'failedChecks', 'warnings', 'file',
];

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

function render(result, view = {}) {
  const lines = [CSV_COLUMNS.join(',')];
  for (const r of selectRows(result, view)) {
    const x = r.record;
    lines.push([
      r.symbol, x.statusName, r.rating, x.lastClose, r.fromHighPct, x.rsiDaily, x.rsiWeekly, x.rsiMonthly, x.adx,
      r.avgValue, r.passes, x.momentum, x.momentumPrior, x.emaA, x.emaB, x.emaC, x.highMax, r.bars, r.lastDate, '',
      failedCheckNames(r).join(' '), warningsOf(r).join('; '), sourceFile(r),
    ].map(cell).join(','));
  }
  for (const u of selectUnrated(result, view)) {
    lines.push([u.symbol, u.status, null, null, null, null, null, null, null, null, false,
      null, null, null, null, null, null, u.bars, u.lastDate, u.reason, null, warningsOf(u).join('; '), sourceFile(u)].map(cell).join(','));
  }
  return `${lines.join('\n')}\n`;
}

module.exports = { render, CSV_COLUMNS };
