'use strict';
// The screen as JSON Lines: one object per symbol, the shown rated rows
// first ("rated": true), then the symbols not rated ("rated": false) with
// status and reason. Skipped files are reported on stderr only.

const { selectRows, selectUnrated } = require('./render');
const { ratedObject, unratedObject, jsonNumber } = require('./json');

function render(result, view = {}) {
  const lines = [];
  for (const r of selectRows(result, view)) {
    const { record, ...row } = ratedObject(result, r);
    lines.push(JSON.stringify({ rated: true, ...row, status: record.statusName }, jsonNumber));
  }
  for (const u of selectUnrated(result, view)) lines.push(JSON.stringify({ rated: false, ...unratedObject(u) }, jsonNumber));
  return lines.length > 0 ? `${lines.join('\n')}\n` : '';
}

module.exports = { render };
