'use strict';
// The screen as JSON Lines: one object per symbol, the shown rated rows
// first ("rated": true), then the symbols not rated ("rated": false) with
// status and reason. A screen with a groups file adds a line per group,
// and one compared with an earlier screen a line per dropped symbol; these
// lines carry a `kind` ("group", "dropped") and no `rated`. Skipped files
// are reported on stderr only.

const { selectRows, selectUnrated } = require('./render');
const { jsonColumns, ratedObject, unratedObject, jsonNumber } = require('./json');
const { changesFor } = require('./changes');
const { groupsJsonLines } = require('./groups-section');
const { changesJsonLines } = require('./changes-section');

// options: { previous }: an earlier screen to compare with (changes.js).
function render(result, view = {}, options = {}) {
  const rows = selectRows(result, view);
  const changes = changesFor(result, rows, view, options);
  const columns = jsonColumns(result, changes);
  const lines = [];
  for (const r of rows) {
    const { record, ...row } = ratedObject(columns, r);
    lines.push(JSON.stringify({ rated: true, ...row, status: record.statusName }, jsonNumber));
  }
  for (const u of selectUnrated(result, view)) lines.push(JSON.stringify({ rated: false, ...unratedObject(columns, u) }, jsonNumber));
  for (const o of [...groupsJsonLines(result), ...changesJsonLines(changes)]) lines.push(JSON.stringify(o, jsonNumber));
  return lines.length > 0 ? `${lines.join('\n')}\n` : '';
}

module.exports = { render };
