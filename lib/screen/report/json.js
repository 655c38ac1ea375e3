'use strict';
// The screen as one JSON document, and the row objects JSON Lines shares.
// Each row names the file its symbol was read from (`file`; null for the
// built-in sample). JSON.stringify escapes control characters in text as
// JSON does; NaN and the infinities have no JSON form and are written as
// null.

const { PARAM_NAMES } = require('../../api');
const { selectRows, selectUnrated } = require('./render');
const { columnsFor, rowObject } = require('./columns');
const { changesFor } = require('./changes');
const { groupsJson } = require('./groups-section');
const { changesJson } = require('./changes-section');
const { engine } = require('../../engine');

function jsonNumber(key, value) {
  return typeof value === 'number' && !Number.isFinite(value) ? null : value;
}

// The columns of a report's rows: { rated, unrated }. `changes`: what
// changes.js found, when the report compares with an earlier screen.
function jsonColumns(result, changes = null) {
  return { rated: columnsFor('json', result, changes), unrated: columnsFor('jsonUnrated', result) };
}

// A rated row: its columns, then the whole record.
function ratedObject(columns, r) {
  return { ...rowObject(columns.rated, r), record: r.record };
}

function unratedObject(columns, u) {
  return rowObject(columns.unrated, u, true);
}

// options: { previous }: an earlier screen to compare with (changes.js).
function render(result, view = {}, options = {}) {
  const rows = selectRows(result, view);
  const changes = changesFor(result, rows, view, options);
  const columns = jsonColumns(result, changes);
  const params = {};
  PARAM_NAMES.forEach((name, i) => { params[name] = result.params[i]; });
  const doc = {
    source: result.source,
    params,
    nearHighPct: result.nearHighPct,
    maxStale: result.maxStale,
    summary: {
      symbols: result.stats.symbols,
      rated: result.rated.length,
      notRated: result.unrated.length,
      skippedFiles: result.skipped.length,
      passing: result.rated.filter((r) => r.passes).length,
      shown: rows.length,
      engine,
    },
    ...(result.files ? { files: result.files } : {}),
    rated: rows.map((r) => ratedObject(columns, r)),
    notRated: selectUnrated(result, view).map((u) => unratedObject(columns, u)),
    skipped: result.skipped,
    clashes: result.clashes ?? [],
    ...groupsJson(result),
    ...changesJson(changes),
  };
  return `${JSON.stringify(doc, jsonNumber, 2)}\n`;
}

module.exports = { render, jsonColumns, ratedObject, unratedObject, jsonNumber };
