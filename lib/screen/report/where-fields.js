'use strict';
// The fields a --where expression can name, and the expression compiled
// against them. The fields are the run's columns (columns.js's
// columnCatalogue) that hold one number, text or flag of a rated row, by
// their names and aliases; a column holding a list or the checks is not
// one.

const { columnCatalogue } = require('./columns');
const { compileWhere, WhereError } = require('../rate/where');

const WHERE_TYPES = new Set(['number', 'text', 'flag']);

// Why a column of another type (a list, the checks) cannot be filtered on.
const UNUSABLE = 'holds a list or the trend checks, which a filter cannot compare (passes says whether every check passes)';

// Why a column that follows from the rows shown (`filters: false`, such as
// the change since an earlier screen) cannot choose them.
const FOLLOWS_FROM_ROWS = 'follows from the rows shown, so a filter cannot choose them by it';

// name → { type, value(row), aliases } for each column of `catalogue` an
// expression can compare, and → { unusable, aliases } for the others, in
// the catalogue's order: what compileWhere takes.
function whereFields(catalogue) {
  const field = (c) => {
    if (c.filters === false) return { unusable: FOLLOWS_FROM_ROWS, aliases: c.aliases };
    if (!WHERE_TYPES.has(c.type)) return { unusable: UNUSABLE, aliases: c.aliases };
    return { type: c.type, value: c.value, aliases: c.aliases };
  };
  return new Map(catalogue.columns.map((c) => [c.name, Object.freeze(field(c))]));
}

// A --where that cannot be read against the run's columns, found when the
// run's settings are made (before anything is read): `whereError` is the
// parser's error (message, offset, length, caretText), also the cause.
class WhereOptionError extends RangeError {
  constructor(err) {
    super(`screen: where: ${err.message}\n${err.caretText('  ')}`, { cause: err });
    this.name = 'WhereOptionError';
    this.whereError = err;
  }
}

// Reads `expression` against the columns of `catalogue`, throwing a
// WhereOptionError when it cannot be read.
function checkWhere(expression, catalogue) {
  try {
    compileWhere(expression, whereFields(catalogue));
  } catch (err) {
    if (err instanceof WhereError) throw new WhereOptionError(err);
    throw err;
  }
}

// The expression compiled for a run, once: a report is rendered from
// several calls that each select rows, and they share it.
const compiledForRun = new WeakMap();

// `expression` compiled against the columns of `result`'s run ({ test(row),
// fields, expression }); throws a WhereError when it cannot be read.
function compiledWhere(result, expression) {
  let compiled = compiledForRun.get(result);
  if (compiled === undefined || compiled.expression !== expression) {
    compiled = compileWhere(expression, whereFields(columnCatalogue(result)));
    compiledForRun.set(result, compiled);
  }
  return compiled;
}

// How many rated rows the view's expression keeps: { expression, passed,
// rated }, or null without one. Counted over every rated row, whatever
// the other display filters keep.
function whereCounts(result, view = {}) {
  if (typeof view.where !== 'string') return null;
  const { test } = compiledWhere(result, view.where);
  let passed = 0;
  for (const r of result.rated) if (test(r)) passed++;
  return { expression: view.where, passed, rated: result.rated.length };
}

// The counts in words, for the summaries: "where: 37 of 290 rated symbols
// pass".
function whereCountText(counts) {
  return `where: ${counts.passed} of ${counts.rated} rated symbol${counts.rated === 1 ? '' : 's'} pass${counts.passed === 1 ? 'es' : ''}`;
}

module.exports = {
  whereFields, checkWhere, compiledWhere, whereCounts, whereCountText, WhereOptionError,
};
