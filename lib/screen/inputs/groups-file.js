'use strict';
// A groups file (--groups): a CSV table whose header names a symbol column
// (symbol or ticker, in any case) and up to MAX_GROUP_COLUMNS further
// columns (sector, industry, ...). Each further column becomes a field of
// the symbol's row. Fields are separated by commas, semicolons or tabs,
// whichever the header line uses; cells may be quoted; blank lines are
// passed over. Symbols are named as files and tickers are (symbols.js).
//
// Every mistake is an InputError naming the file and line: a header without
// a symbol column or with two, a column without a name, named twice, named
// like one of the screen's own fields or not usable as a field name, too
// many columns, a row with more cells than the header, a row without a
// symbol, and a symbol given two different rows.

const { InputError } = require('../input-error');
const { readOptionFile } = require('./option-file');
const { normaliseSymbol } = require('../symbols');

const MAX_GROUP_COLUMNS = 16;
// The names a symbol column may have (compared in lower case).
const SYMBOL_HEADERS = Object.freeze(['symbol', 'ticker']);
// A group column's name: a field name that --where, --columns and --sort
// can write as it is.
const FIELD_NAME = /^[A-Za-z][A-Za-z0-9_]*$/;
const MAX_FIELD_NAME = 40;
const DELIMITERS = [',', ';', '\t'];
const WHAT = 'a CSV file';

let csvParse = null;
function parseCsv(text, options) {
  if (csvParse === null) csvParse = require('csv-parse/sync').parse;
  return csvParse(text, options);
}

// The delimiter the header line uses most (outside quotes); comma when it
// uses none.
function headerDelimiter(text) {
  const firstLine = text.replace(/^(?:[ \t]*(?:\r\n|\r|\n))+/, '').split(/\r\n|\r|\n/, 1)[0] || '';
  const bare = firstLine.replace(/"[^"]*"/g, '');
  let best = ',';
  let bestCount = 0;
  for (const d of DELIMITERS) {
    const count = bare.split(d).length - 1;
    if (count > bestCount) {
      best = d;
      bestCount = count;
    }
  }
  return best;
}

// csv-parse's complaints in this file's words.
function csvProblem(err) {
  switch (err.code) {
    case 'CSV_QUOTE_NOT_CLOSED': return 'a quoted cell is never closed: add the closing quote';
    case 'INVALID_OPENING_QUOTE': return 'a quote inside a cell that does not start with one: quote the whole cell';
    case 'CSV_INVALID_CLOSING_QUOTE': return 'a closing quote followed by more text: quote the whole cell, doubling quotes inside it';
    default: return err.message.replace(/^[^:]*:\s*/, '');
  }
}

// The reason a group column's name cannot be used, or null. `reserved`
// holds the screen's own field names; names compare in any case, as
// --sort and --columns read them.
function columnNameProblem(name, reserved) {
  if (name === '') return 'has no name: name every column';
  if (!FIELD_NAME.test(name) || name.length > MAX_FIELD_NAME) {
    const suggestion = name.replace(/[^A-Za-z0-9_]+/g, '_').replace(/^[^A-Za-z]+/, '').slice(0, MAX_FIELD_NAME);
    return `is not a field name: start with a letter, then letters, digits or _, at most ${MAX_FIELD_NAME} in all${suggestion ? ` (such as ${suggestion})` : ''}`;
  }
  const lower = name.toLowerCase();
  const taken = reserved.find((r) => r.toLowerCase() === lower);
  if (taken !== undefined) return `is named like the screen's own field ${taken}: rename it`;
  return null;
}

// `text`: the file's text; `file`: its name for messages; `reserved`: the
// screen's own field names, which no group column may take. Returns
// { file, columns, bySymbol }: the group columns' names in the file's
// order, and per symbol the list of its values in that order (a value is
// the cell's text, trimmed, or null for an empty or missing cell).
function parseGroups(text, file, { reserved = [] } = {}) {
  const refuse = (line, reason) => { throw new InputError(String(file), line, reason); };
  let records;
  try {
    records = parseCsv(text, {
      delimiter: headerDelimiter(text),
      record_delimiter: ['\r\n', '\n', '\r'],
      relax_column_count: true,
      skip_empty_lines: true,
      info: true,
    });
  } catch (err) {
    refuse(Number.isInteger(err.lines) ? err.lines : 0, csvProblem(err));
  }
  // csv-parse counts lines up to a record's end; a record starts as many
  // lines earlier as its cells hold line breaks.
  const breaks = (cell) => (cell.match(/\r\n|\r|\n/g) || []).length;
  const rows = records.map(({ record, info }) => ({
    cells: record.map((c) => c.trim()), line: info.lines - record.reduce((n, c) => n + breaks(c), 0),
  }))
    .filter((r) => r.cells.some((c) => c !== ''));
  for (const r of rows) if (r.cells.some((c) => /[\r\n]/.test(c))) refuse(r.line, 'a cell runs over more than one line: a quote left open?');
  if (rows.length === 0) refuse(0, `is empty: its first line names the columns, one of them ${SYMBOL_HEADERS.join(' or ')}`);

  const [header, ...body] = rows;
  const at = header.line;
  const symbolColumns = header.cells.map((c, i) => (SYMBOL_HEADERS.includes(c.toLowerCase()) ? i : -1)).filter((i) => i >= 0);
  if (symbolColumns.length === 0) {
    refuse(at, `no symbol column: name one column ${SYMBOL_HEADERS.join(' or ')} (the header names ${header.cells.map((c) => JSON.stringify(c)).join(', ')})`);
  }
  if (symbolColumns.length > 1) {
    refuse(at, `two symbol columns, ${symbolColumns.map((i) => JSON.stringify(header.cells[i])).join(' and ')}: keep one`);
  }
  const symbolAt = symbolColumns[0];
  const groupAt = header.cells.map((c, i) => i).filter((i) => i !== symbolAt);
  if (groupAt.length === 0) refuse(at, `no group column beside ${JSON.stringify(header.cells[symbolAt])}: add one, such as sector`);
  if (groupAt.length > MAX_GROUP_COLUMNS) refuse(at, `${groupAt.length} group columns; at most ${MAX_GROUP_COLUMNS} are read`);
  const seen = new Map();
  for (const i of groupAt) {
    const name = header.cells[i];
    const problem = columnNameProblem(name, reserved);
    if (problem !== null) refuse(at, `column ${i + 1}${name === '' ? '' : ` (${JSON.stringify(name)})`} ${problem}`);
    const lower = name.toLowerCase();
    if (seen.has(lower)) refuse(at, `column ${JSON.stringify(name)} is named twice (columns ${seen.get(lower) + 1} and ${i + 1})`);
    seen.set(lower, i);
  }
  const columns = groupAt.map((i) => header.cells[i]);

  const bySymbol = new Map();
  const lineOf = new Map();
  for (const { cells, line } of body) {
    if (cells.length > header.cells.length) {
      refuse(line, `${cells.length} cells, but the header names ${header.cells.length} columns`);
    }
    const given = cells[symbolAt] ?? '';
    if (given === '') refuse(line, `no symbol (column ${symbolAt + 1}, ${JSON.stringify(header.cells[symbolAt])}, is empty)`);
    const symbol = normaliseSymbol(given);
    const values = groupAt.map((i) => (cells[i] === undefined || cells[i] === '' ? null : cells[i]));
    const earlier = bySymbol.get(symbol);
    if (earlier !== undefined) {
      const k = values.findIndex((v, j) => v !== earlier[j]);
      if (k >= 0) {
        const show = (v) => (v === null ? 'none' : JSON.stringify(v));
        refuse(line, `symbol ${symbol} is given two groups: ${columns[k]} ${show(earlier[k])} on line ${lineOf.get(symbol)}, ${show(values[k])} here`);
      }
      continue;
    }
    bySymbol.set(symbol, values);
    lineOf.set(symbol, line);
  }
  if (bySymbol.size === 0) refuse(at, 'names its columns but lists no symbol');
  return { file: String(file), columns, bySymbol };
}

// The groups file `file`, read and checked (see parseGroups).
function readGroupsFile(file, options) {
  return parseGroups(readOptionFile(file, { what: WHAT }), file, options);
}

module.exports = { readGroupsFile, parseGroups, columnNameProblem, MAX_GROUP_COLUMNS, SYMBOL_HEADERS };
