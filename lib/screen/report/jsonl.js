'use strict';
// The screen as JSON Lines: one object per symbol, the shown rated rows
// first ("rated": true), then the symbols not rated ("rated": false) with
// status and reason. A screen with a groups file adds a line per group,
// and one compared with an earlier screen a line per dropped symbol; these
// lines carry a `kind` ("group", "dropped") and no `rated`. Skipped files
// are reported on stderr only.

const { selectRows, selectUnrated } = require('./render');
const { unratedObject, jsonNumber } = require('./json');
const { outputColumns } = require('./columns');
const { changesOf } = require('./changes');
const { groupsJsonLines } = require('./groups-section');
const { changesJsonLines } = require('./changes-section');

function render(result, view = {}) {
  const lines = [];
  const columns = outputColumns('jsonl', result);
  const unratedColumns = outputColumns('jsonUnrated', result);
  for (const r of selectRows(result, view)) {
    const o = { rated: true };
    for (const c of columns) o[c.name] = c.value(r);
    lines.push(JSON.stringify(o, jsonNumber));
  }
  for (const u of selectUnrated(result, view)) lines.push(JSON.stringify({ rated: false, ...unratedObject(result, u, unratedColumns) }, jsonNumber));
  for (const o of [...groupsJsonLines(result), ...changesJsonLines(changesOf(result))]) lines.push(JSON.stringify(o, jsonNumber));
  return lines.length > 0 ? `${lines.join('\n')}\n` : '';
}

module.exports = { render };
