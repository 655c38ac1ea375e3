'use strict';
// The screen as one JSON document, and the row objects JSON Lines shares.
// Each row names the file its symbol was read from (`file`; null for the
// built-in sample). JSON.stringify escapes control characters in text as
// JSON does; NaN and the infinities have no JSON form and are written as
// null.

const { PARAM_NAMES } = require('../../api');
const { selectRows, selectUnrated } = require('./render');
const {
  JSON_COLUMNS, JSON_UNRATED_COLUMNS, JSON_PARTIAL_COLUMNS, rowObject, withRunColumns,
} = require('./columns');
const { changesOf } = require('./changes');
const { groupsJson } = require('./groups-section');
const { changesJson } = require('./changes-section');
const { whereCounts } = require('./where-fields');
const { engine } = require('../../engine');

function jsonNumber(key, value) {
  return typeof value === 'number' && !Number.isFinite(value) ? null : value;
}

// The columns of a run's rows: { rated, unrated }, JSON's own with the
// run's (columns.js's withRunColumns).
function jsonColumns(result) {
  return { rated: withRunColumns('json', JSON_COLUMNS, result), unrated: withRunColumns('jsonUnrated', JSON_UNRATED_COLUMNS, result) };
}

// A rated row: its columns, then the whole record.
function ratedObject(columns, r) {
  return { ...rowObject(columns.rated, r), record: r.record };
}

// A symbol not rated; one whose history is too short for a record also
// has what that history defines, marked partial.
function unratedObject(columns, u) {
  const o = rowObject(columns.unrated, u, true);
  if (!u.partial) return o;
  o.partial = true;
  for (const c of JSON_PARTIAL_COLUMNS) o[c.name] = c.partial(u);
  return o;
}

// With a groups file, `groupBy` and `groups` follow; compared with an
// earlier screen, `diff` and `dropped`.
function render(result, view = {}) {
  const rows = selectRows(result, view);
  const columns = jsonColumns(result);
  const params = {};
  PARAM_NAMES.forEach((name, i) => { params[name] = result.params[i]; });
  // With --where: { expression, passed, rated }, how many rated rows it
  // keeps whatever the other filters keep.
  const where = whereCounts(result, view);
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
      ...(where !== null ? { where } : {}),
      engine,
    },
    ...(result.files ? { files: result.files } : {}),
    rated: rows.map((r) => ratedObject(columns, r)),
    notRated: selectUnrated(result, view).map((u) => unratedObject(columns, u)),
    skipped: result.skipped,
    clashes: result.clashes ?? [],
    ...groupsJson(result),
    ...changesJson(changesOf(result)),
  };
  return `${JSON.stringify(doc, jsonNumber, 2)}\n`;
}

module.exports = { render, jsonColumns, ratedObject, unratedObject, jsonNumber };
