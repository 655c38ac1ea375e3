'use strict';
// The fields a --where expression can name, and the expression compiled
// against them. Each field is a column of columns.js that holds one
// number, text or flag of a rated row; a column holding a list or an
// object (the checks, the failed checks, the warnings) is not one.

const { COLUMN } = require('./columns');
const { compileWhere, WhereError } = require('../rate/where');

// The type of each column an expression can read: every column with a unit
// holds a number; these others hold text or a flag.
const OTHER_TYPES = Object.freeze({
  symbol: 'text', status: 'text', firstDate: 'text', lastDate: 'text', reason: 'text', file: 'text', passes: 'flag',
});

function columnType(c) {
  if (c.unit !== undefined) return 'number';
  return Object.prototype.hasOwnProperty.call(OTHER_TYPES, c.name) ? OTHER_TYPES[c.name] : null;
}

// Why a column of lists or of the checks cannot be filtered on.
const UNUSABLE = 'holds a list or the trend checks, which a filter cannot compare (passes says whether every check passes)';

// name → { type, value(row) } for every field, in the order of the column
// table, and → { unusable } for the other columns: what compileWhere takes.
const WHERE_FIELDS = new Map(Object.values(COLUMN).map((c) => [c.name, Object.freeze(columnType(c) === null
  ? { unusable: UNUSABLE }
  : { type: columnType(c), value: c.value })]));

// The last expression compiled: a report is rendered from several calls
// that each select rows, and they share one compilation.
let last = null;

// The compiled expression ({ test(row), fields, expression }); throws a
// WhereError when it cannot be read.
function compiledWhere(expression) {
  if (last === null || last.expression !== expression) last = compileWhere(expression, WHERE_FIELDS);
  return last;
}

// The expression's error as the command line and screen() show it: the
// message, then the expression with carets under the fault.
function whereErrorText(err, indent = '  ') {
  return `${err.message}\n${err.caretText(indent)}`;
}

// How many rated rows the view's expression keeps: { expression, passed,
// rated }, or null without one. Counted over every rated row, whatever
// the other display filters keep.
function whereCounts(result, view = {}) {
  if (typeof view.where !== 'string') return null;
  const where = compiledWhere(view.where);
  let passed = 0;
  for (const r of result.rated) if (where.test(r)) passed++;
  return { expression: view.where, passed, rated: result.rated.length };
}

// The counts in words, for the summaries: "where: 37 of 290 rated symbols
// pass".
function whereCountText(counts) {
  return `where: ${counts.passed} of ${counts.rated} rated symbol${counts.rated === 1 ? '' : 's'} pass${counts.passed === 1 ? 'es' : ''}`;
}

module.exports = { WHERE_FIELDS, compiledWhere, whereCounts, whereCountText, whereErrorText, WhereError };
