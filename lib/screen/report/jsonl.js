'use strict';
// The screen as JSON Lines: one object per symbol, the shown rated rows
// first ("rated": true), then the symbols not rated ("rated": false) with
// status and reason. Skipped files are reported on stderr only.

const { selectRows, selectUnrated } = require('./render');
const { unratedObject, jsonNumber } = require('./json');
const { outputColumns } = require('./columns');

function render(result, view = {}) {
  const lines = [];
  const columns = outputColumns('jsonl', result);
  for (const r of selectRows(result, view)) {
    const o = { rated: true };
    for (const c of columns) o[c.name] = c.value(r);
    lines.push(JSON.stringify(o, jsonNumber));
  }
  for (const u of selectUnrated(result, view)) lines.push(JSON.stringify({ rated: false, ...unratedObject(u) }, jsonNumber));
  return lines.length > 0 ? `${lines.join('\n')}\n` : '';
}

module.exports = { render };
