'use strict';
// The screen as one JSON document, and the row objects JSON Lines shares.
// Each row names the file its symbol was read from (`file`; null for the
// built-in sample). JSON.stringify escapes control characters in text as
// JSON does; NaN and the infinities have no JSON form and are written as
// null.

const { PARAM_NAMES } = require('../../api');
const { selectRows, selectUnrated } = require('./render');
const { JSON_PARTIAL_COLUMNS, rowObject, outputColumns } = require('./columns');
const { changesOf } = require('./changes');
const { groupsJson } = require('./groups-section');
const { changesJson } = require('./changes-section');
const { whereCounts } = require('./where-fields');
const { engine } = require('../../engine');

function jsonNumber(key, value) {
  return typeof value === 'number' && !Number.isFinite(value) ? null : value;
}

// A rated row: its columns (JSON's own, then the run's: columns.js's
// outputColumns, which `columns` may give once for many rows), then the
// whole record.
function ratedObject(result, r, columns = outputColumns('json', result)) {
  return { ...rowObject(columns, r), record: r.record };
}

// A symbol not rated (its columns: JSON's own for it, then the run's that
// every row has, which `columns` may give once for many); one whose
// history is too short for a record also has what that history defines,
// marked partial.
function unratedObject(result, u, columns = outputColumns('jsonUnrated', result)) {
  const o = rowObject(columns, u, true);
  if (!u.partial) return o;
  o.partial = true;
  for (const c of JSON_PARTIAL_COLUMNS) o[c.name] = c.partial(u);
  return o;
}

// With a groups file, `groupBy` and `groups` follow; compared with an
// earlier screen, `diff` and `dropped`.
function render(result, view = {}) {
  const rows = selectRows(result, view);
  const columns = outputColumns('json', result);
  const unratedColumns = outputColumns('jsonUnrated', result);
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
    rated: rows.map((r) => ratedObject(result, r, columns)),
    notRated: selectUnrated(result, view).map((u) => unratedObject(result, u, unratedColumns)),
    skipped: result.skipped,
    clashes: result.clashes ?? [],
    ...groupsJson(result),
    ...changesJson(changesOf(result)),
  };
  return `${JSON.stringify(doc, jsonNumber, 2)}\n`;
}

module.exports = { render, ratedObject, unratedObject, jsonNumber };
